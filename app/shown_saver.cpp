#include "app/shown_saver.h"

#include "app/entry.h"
#include "platform/cursor.h"
#include "platform/gdi.h"
#include "platform/host_window.h"
#include "platform/message_loop.h"
#include "platform/messages.h"
#include "platform/timer.h"
#include "platform/window.h"
#include "saver/saver_window.h"
#include "shared/settings.h"
#include "shared/shell_state.h"

#include <cstdio>
#include <cstring>

ShowOptionsRecord ShowOptions;
FrameRateRecord FrameRate;

namespace {

// The window's title: the saver's name as the screen-saver list shows it.
const char WindowTitle[] = "Plimora";
// The frame-rate line: its font's cell height and its distance from the corner, in pixels.
constexpr int FpsFontHeight = 16;
constexpr int FpsMargin = 4;

bool TileStillGrowing() {
    return PatternState.ScanY < 2 * int(PatternState.HalfHeight);
}

void DrawFrameRate(HWND window) {
    const int length = int(std::strlen(FrameRate.Text));
    if (length == 0)
        return;
    HDC dc = GetDC(window);
    HFONT font = CreateFont(FpsFontHeight, 0, 0, 0, FW_DONTCARE, 0, 0, 0, DEFAULT_CHARSET,
                            OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, 0, nullptr);
    HFONT previous = SelectObject(dc, font);
    RECT client;
    GetClientRect(window, &client);
    const int height = HIWORD(GetTextExtent(dc, FrameRate.Text, length));
    SetTextColor(dc, RGB(255, 255, 255));
    SetBkColor(dc, RGB(0, 0, 0));
    ExtTextOut(dc, FpsMargin, client.bottom - FpsMargin - height, 0, nullptr, FrameRate.Text,
               UINT(length), nullptr);
    SelectObject(dc, previous);
    DeleteObject(font);
    ReleaseDC(window, dc);
}

// One drawing tick has passed: counted, and once a second the line is measured again.
void CountFrame(HWND window) {
    const DWORD now = GetCurrentTime();
    if (!FrameRate.Started) {
        FrameRate.Start = now;
        FrameRate.Started = 1;
        FrameRate.Frames = 0;
        return;
    }
    ++FrameRate.Frames;
    const DWORD elapsed = now - FrameRate.Start;
    bool changed = false;
    if (elapsed >= 1000) {
        std::snprintf(FrameRate.Text, sizeof FrameRate.Text, "%.1f fps",
                      FrameRate.Frames * 1000.0 / elapsed);
        FrameRate.Start = now;
        FrameRate.Frames = 0;
        changed = true;
    }
    if (changed || TileStillGrowing())
        DrawFrameRate(window);
}

bool IsPointerMessage(UINT message) {
    return message >= WM_MOUSEMOVE && message <= WM_MBUTTONDBLCLK;
}

// Input in a window of its own: answers 1 and sets *result when the message is handled
// here rather than by the saver's input watch.
bool WindowInput(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    switch (message) {
    case WM_KEYDOWN:
        if (wParam == VK_ESCAPE || wParam == 'Q') {
            PostMessage(window, WM_CLOSE, 0, 0);
            *result = 0;
            return true;
        }
        if (wParam == FlowSwitchKey)
            return false; // the saver's own: the space bar reverses the flow
        *result = DefWindowProc(window, message, wParam, lParam);
        return true;
    case WM_SETCURSOR:
        SetCursor(LoadCursor(nullptr, IDC_ARROW));
        *result = 1;
        return true;
    case WM_SYSKEYDOWN:
    case WM_SYSCOMMAND:
    case WM_ACTIVATE:
    case WM_ACTIVATEAPP:
    case WM_NCACTIVATE:
        *result = DefWindowProc(window, message, wParam, lParam);
        return true;
    default:
        if (IsPointerMessage(message)) {
            *result = DefWindowProc(window, message, wParam, lParam);
            return true;
        }
        return false;
    }
}

} // namespace

LRESULT ShownSaverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (ShowOptions.InWindow && WindowInput(window, message, wParam, lParam, &result))
        return result;
    result = SCREENSAVERPROC(window, message, wParam, lParam);
    if (ShowOptions.ShowFps && message == WM_TIMER && wParam == DrawingTimerId)
        CountFrame(window);
    return result;
}

BOOL CreateSaverInWindow(HINSTANCE instance) {
    // No lock: like a module, a show in a window of its own may run beside the saver.
    if (!RegisterSaverClass(instance, ShownSaverProc))
        return 0;
    SaverWindow = CreateWindowEx(0, SaverClassName, WindowTitle,
                                 WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_VISIBLE,
                                 CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                 nullptr, nullptr, instance, nullptr);
    if (SaverWindow == nullptr)
        return 0;
    // SIGTERM and SIGINT (Control-C where it was started) end the show as its close does.
    DestroyWindowOnTermination(SaverWindow);
    return 1;
}
