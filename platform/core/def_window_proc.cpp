// Default window processing: what a window does with the messages its procedure leaves
// to the window manager.

#include "platform/window.h"

#include "platform/core/window_classes.h"
#include "platform/core/window_driver.h"
#include "platform/core/window_manager.h"
#include "platform/core/window_record.h"
#include "platform/gdi.h"
#include "platform/message_loop.h"
#include "platform/messages.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

bool IsCloseKey(WPARAM virtualKey, bool alt) {
    return alt && virtualKey == VK_F4;
}

// Closing passes through messages, so a window's procedure can step in at each stage: Alt+F4 sends
// SC_CLOSE to the top-level window, SC_CLOSE sends WM_CLOSE, and WM_CLOSE left to this default
// destroys the window.
LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    WindowRecord* record = FindWindowRecord(window);
    if (record == nullptr) {
        return 0;
    }
    switch (message) {
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    case WM_SYSCOMMAND:
        // The low four bits are not part of the command: 0xF063 still counts as SC_CLOSE, 0xF060.
        if ((wParam & 0xFFF0) == SC_CLOSE) {
            SendMessage(window, WM_CLOSE, 0, 0);
        }
        return 0;
    case WM_SYSKEYDOWN:
        // Alt+F4 closes the top-level window, unless its Close is greyed.
        if (IsCloseKey(wParam, (uint32_t(lParam) & KF_ALTDOWN) != 0)) {
            // The key may reach a child window, and closing that would leave its top-level window
            // open.
            HWND top = TopLevelOf(window);
            if (WindowRecord* topRecord = FindWindowRecord(top);
                topRecord != nullptr && !topRecord->closeGrayed) {
                SendMessage(top, WM_SYSCOMMAND, SC_CLOSE, 0);
            }
        }
        return 0;
    case WM_NCACTIVATE:
        // Nonzero lets the change of activation go ahead.
        return 1;
    case WM_ERASEBKGND:
        if (record->background != nullptr && wParam != 0) {
            RECT client{0, 0, record->clientWidth, record->clientHeight};
            FillRect(reinterpret_cast<HDC>(wParam), &client, record->background);
            return 1;
        }
        // Zero tells the sender that the background is still unerased.
        return 0;
    case WM_SETCURSOR:
        // The low word of lParam is the hit-test code, so the class cursor applies over the client
        // area only.
        if (WindowClass* c = FindClass(record->className.c_str());
            c != nullptr && c->attributes.hCursor != nullptr &&
            LOWORD(uint32_t(lParam)) == HTCLIENT) {
            DriverSetCursor(c->attributes.hCursor);
            return 1;
        }
        return 0;
    case WM_SETTEXT: {
        SetRecordTitle(*record, lParam != 0 ? reinterpret_cast<const char*>(lParam) : "");
        DriverTitleChanged(window);
        return 1;
    }
    case WM_GETTEXT: {
        auto* buffer = reinterpret_cast<char*>(lParam);
        int size = int(wParam);
        if (buffer == nullptr || size <= 0) {
            return 0;
        }
        // One byte is kept for the terminator: with size 5, "Settings" is copied as "Sett" and 4
        // is returned.
        size_t n = std::min(record->title.size(), size_t(size - 1));
        std::memcpy(buffer, record->title.data(), n);
        buffer[n] = '\0';
        return LRESULT(n);
    }
    case WM_GETTEXTLENGTH:
        // The terminator is not counted, so a buffer for the whole title needs one byte more.
        return LRESULT(record->title.size());
    default:
        return 0;
    }
}
