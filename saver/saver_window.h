// The saver window's own message handling: set-up at creation, the drawing timer, the
// space bar, the pause while the password prompt is shown, a new size, tear-down at
// destruction.
#pragma once

#include "platform/types.h"

// Timer identifiers and periods of the saver window.
constexpr UINT DrawingTimerId = 200;
constexpr UINT PromptTimerId = 787;
constexpr UINT PromptTimeoutMs = 15000;
// The smallest drawing period: a SpeedInterval of 0 or less (only a hand-edited profile
// gives one) runs at this pace rather than spinning the processor. It is the smallest
// period that the spinning-rate dialog offers.
constexpr UINT SmallestDrawingPeriodMs = 5;
// The key and the character that switch the colour flow: the space bar.
constexpr WPARAM FlowSwitchKey = 32;

struct SaverWindowStateRecord {
    UINT DrawingTimer = 0; // non-zero while timer 200 runs
    UINT PromptTimer = 0;  // non-zero while timer 787 runs
    BOOL DrawingBusy = 0;  // set while a group of drawing steps is being drawn
};
extern SaverWindowStateRecord SaverWindowState;

// The period of the drawing timer for the current SpeedInterval.
UINT DrawingPeriod();

LRESULT SCREENSAVERPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
