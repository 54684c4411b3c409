// A driver file that reaches past the contract: it includes the window records and
// writes one.
#include "platform/core/window_driver.h"
#include "platform/core/window_record.h"

void TieWidget(HWND window, void* widget) {
    FindWindowRecord(window)->host = widget;
}
