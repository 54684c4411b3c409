#include "shell/input_watch.h"

#include "platform/cursor.h"
#include "platform/message_loop.h"
#include "platform/messages.h"
#include "platform/window.h"
#include "shared/shell_state.h"
#include "shell/password_gate.h"

InputWatchRecord InputWatch;

namespace {

// |a - b| in 16-bit signed arithmetic, as the cursor coordinates are held.
int16_t Distance16(int16_t a, int16_t b) {
    int16_t d = int16_t(a - b);
    return d < 0 ? int16_t(-d) : d;
}

// Asks the gate whether the saver may close; answers what the message's default
// processing answers, or 0 when the attempt is dropped.
LRESULT CloseAttempt(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (InputWatch.PromptActive)
        return 0;
    InputWatch.PromptActive = 1;
    if (PasswordGate(SaverWindow) != 0) {
        // PromptActive stays set: every further attempt is dropped while the window closes.
        PostMessage(window, WM_CLOSE, 0, 0);
    } else {
        InputWatch.PromptActive = 0;
        SetFocus(window);
        // A movement that opened the prompt is forgotten: the next one takes a new
        // reference. After a key, a click or a deactivation the old reference stays.
        if (message == WM_MOUSEMOVE)
            InputWatch.CursorPosKnown = 0;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

LRESULT MovementTest(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!InputWatch.CursorPosKnown) {
        // The first movement only takes the reference, however far the cursor went.
        GetCursorPos(&InputWatch.FirstCursorPos);
        InputWatch.CursorPosKnown = 1;
        return DefWindowProc(window, message, wParam, lParam);
    }
    POINT p;
    GetCursorPos(&p);
    // Always measured from the reference, so slow drift adds up.
    const int16_t moved = int16_t(Distance16(p.x, InputWatch.FirstCursorPos.x) +
                                  Distance16(p.y, InputWatch.FirstCursorPos.y));
    if (moved <= MovementThreshold)
        return DefWindowProc(window, message, wParam, lParam);
    return CloseAttempt(window, message, wParam, lParam);
}

// On a click the cursor is moved by one pixel, up and to the right, or where it cannot
// go right nor down, up and to the left.
// Where the windowing system lets no program move the pointer (a Wayland compositor),
// the cursor stays where it is and the nudge is left out.
void NudgeCursor() {
    POINT before;
    GetCursorPos(&before);
    SetCursorPos(before.x + 1, before.y + 1);
    POINT after;
    GetCursorPos(&after);
    if (after.x != before.x + 1 && after.y != before.y + 1)
        SetCursorPos(before.x - 1, before.y - 1);
    else
        SetCursorPos(before.x + 1, before.y - 1);
}

} // namespace

LRESULT SaverDefaultProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_DESTROY:
        PostQuitMessage(0);
        break;
    case WM_ACTIVATE:
    case WM_ACTIVATEAPP:
        if (wParam == 0)
            return MovementTest(window, message, wParam, lParam);
        break;
    case WM_SETCURSOR:
        SetCursor(nullptr);
        break;
    case WM_NCACTIVATE:
        // Keeps the active look while no prompt is up.
        if (wParam == 0 && !InputWatch.PromptActive)
            return 0;
        break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        return CloseAttempt(window, message, wParam, lParam);
    case WM_SYSCOMMAND:
        if (wParam == SC_SCREENSAVE || wParam == SC_CLOSE)
            return 0;
        break;
    case WM_MOUSEMOVE:
        return MovementTest(window, message, wParam, lParam);
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        NudgeCursor();
        return CloseAttempt(window, message, wParam, lParam);
    }
    return DefWindowProc(window, message, wParam, lParam);
}
