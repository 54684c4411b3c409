// What configuration mode shows until the configuration dialog is built: a notice that
// says so. The configuration dialog replaces ShowConfiguration's body.
#pragma once

#include "platform/types.h"

void ShowConfiguration(HINSTANCE instance, HWND owner);
