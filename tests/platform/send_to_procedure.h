// A driver's sending as the queue does it: straight to the window's procedure, for tests
// of the window and dialog managers without a windowing system.
#pragma once

#include "platform/core/window_record.h"
#include "platform/types.h"

inline LRESULT SendToProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    WindowRecord* record = FindWindowRecord(window);
    return record != nullptr && record->procedure != nullptr
               ? record->procedure(window, message, wParam, lParam)
               : 0;
}
