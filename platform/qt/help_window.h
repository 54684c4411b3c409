// The help window: the help engine's page (platform/core/help_driver.h) in a window of
// its own beside the window that asked for it.
#pragma once

// Hands the help engine the window's operations.
void InstallQtHelpDriver();
