#include "dialogs/centre_over_owner.h"

#include "platform/window.h"

void CentreOverOwner(HWND dialog) {
    HWND owner = GetWindow(dialog, GW_OWNER);
    RECT r{};
    RECT d{};
    GetWindowRect(owner, &r);
    GetWindowRect(dialog, &d);
    // Sums and differences are 16-bit coordinates; each half truncates toward zero.
    const int16_t left = int16_t(int16_t(r.left + r.right) / 2 + int16_t(d.left - d.right) / 2);
    const int16_t top = int16_t(int16_t(r.top + r.bottom) / 2 + int16_t(d.top - d.bottom) / 2);
    MoveWindow(dialog, left, top, int16_t(d.right - d.left), int16_t(d.bottom - d.top), 0);
}
