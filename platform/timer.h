// Timers by window and identifier, and the clock.
#pragma once

#include "platform/types.h"

#include <cstdint>

using TIMERPROC = void (*)(HWND, UINT, UINT, DWORD);

// Starts timer `id` of the window: from then on a WM_TIMER with the identifier as word
// parameter arrives once per period (at most one waits in the queue at a time).
// Setting a timer that runs restarts it with the new period. A period of 0 is taken as
// 1 ms. Answers non-zero (the identifier, or 1 for identifier 0) when the timer runs,
// 0 for a stale window. Callbacks are not offered: pass null.
UINT SetTimer(HWND window, UINT id, UINT periodMs, TIMERPROC callback);
// Stops the timer and drops its waiting tick; 0 when no such timer ran.
BOOL KillTimer(HWND window, UINT id);

// Milliseconds since the program started (virtual in tests and headless rendering).
DWORD GetCurrentTime();
// The calendar time in seconds since 1970, as the standard library gives it, or as the
// virtual clock is set.
int64_t CalendarTime();
