// Window titles and control texts, asked of the window itself (WM_SETTEXT, WM_GETTEXT,
// WM_GETTEXTLENGTH), so that a control procedure can answer for its own text.

#include "platform/window.h"

#include "platform/message_loop.h"
#include "platform/messages.h"

#include <algorithm>

void SetWindowText(HWND window, const char* text) {
    SendMessage(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text != nullptr ? text : ""));
}

int GetWindowText(HWND window, char* buffer, int size) {
    if (buffer != nullptr && size > 0) {
        buffer[0] = '\0';
    }
    return int(SendMessage(window, WM_GETTEXT, WPARAM(std::max(size, 0)),
                           reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLength(HWND window) {
    return int(SendMessage(window, WM_GETTEXTLENGTH, 0, 0));
}
