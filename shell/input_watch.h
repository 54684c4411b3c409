// The saver window's default message handling: ends the saver on user input (through
// the password gate), hides the cursor, refuses the close and screen-saver commands and
// ends the message loop when the window is destroyed.
#pragma once

#include "platform/types.h"

// A movement closes only when |dx| + |dy| from the reference position exceeds this.
constexpr int16_t MovementThreshold = 3;

struct InputWatchRecord {
    BOOL CursorPosKnown = 0; // the reference position has been taken
    POINT FirstCursorPos{};  // the reference position, screen coordinates
    BOOL PromptActive = 0;   // a close attempt runs, or the saver is closing
};
extern InputWatchRecord InputWatch;

LRESULT SaverDefaultProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
