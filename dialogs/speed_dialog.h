// The spinning-rate dialog: drawing steps per tick and the tick's period, with a live
// label of the resulting speed limit, brought into range and written when confirmed.
#pragma once

#include "platform/types.h"

#include <cstdint>

BOOL SPEEDMSGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The range rules: cycles per interval in 1 .. 1000, the interval in 5 .. 1000 ms.
int16_t CyclesOfField(int16_t typed);
int16_t IntervalOfField(int16_t typed);
