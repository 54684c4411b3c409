#include "dialogs/centre_over_owner.h"

#include "platform/window.h"

void CentreOverOwner(HWND dialog) {
    HWND owner = GetWindow(dialog, GW_OWNER);
    RECT r{};
    RECT d{};
    GetWindowRect(owner, &r);
    GetWindowRect(dialog, &d);
    // The window manager's centring: halves of 16-bit sums, truncated toward zero.
    const int16_t width = int16_t(d.right - d.left);
    const int16_t height = int16_t(d.bottom - d.top);
    const POINT corner = CentredCorner(r, width, height);
    MoveWindow(dialog, corner.x, corner.y, width, height, 0);
}
