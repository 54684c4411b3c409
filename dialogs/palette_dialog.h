// The palette dialog: the lowest and highest level of each colour channel and its band
// count, brought into range and written to the profile when confirmed.
#pragma once

#include "platform/types.h"

BOOL PALETTEMSGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
