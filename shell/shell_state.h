// Process-wide items of the screen-saver shell.
#pragma once

#include "platform/types.h"

// The full-screen window in saver mode; null in configuration mode.
extern HWND SaverWindow;
