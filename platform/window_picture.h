// A picture of a window as it shows on the screen now, written as a PNG file: how the
// project's documentation pictures of the dialogs are made.
#pragma once

#include "platform/types.h"

// Non-zero when the file was written.
BOOL SaveWindowPicture(HWND window, const char* path);
