#include "shell/help_hook.h"

#include "platform/message_loop.h"
#include "platform/messages.h"
#include "platform/window.h"
#include "shared/shell_state.h"

HOOKPROC NextHook = nullptr;

namespace {

// The window that the help request goes to: the first window up the parent chain from
// the focused control that is not a child, or the last child when the chain ends.
HWND HelpTarget(HWND window) {
    HWND target = window;
    while ((GetWindowLong(target, GWL_STYLE) & WS_CHILD) != 0) {
        HWND parent = reinterpret_cast<HWND>(GetWindowWord(target, GWW_HWNDPARENT));
        if (parent == nullptr)
            break;
        target = parent;
    }
    return target;
}

} // namespace

LRESULT HELPMESSAGEFILTERHOOKFUNCTION(int code, WPARAM wParam, LPARAM lParam) {
    if (code < 0)
        return DefHookProc(code, wParam, lParam, &NextHook);
    if (code > 0)
        return 0;
    const MSG* message = reinterpret_cast<const MSG*>(lParam);
    // An F1 press that names no window has no dialog to ask for help: it goes on as
    // any other message would.
    if (message->message == WM_KEYDOWN && message->wParam == VK_F1 && message->hwnd != nullptr) {
        PostMessage(HelpTarget(message->hwnd), HelpRequestMessage, 0, 0);
        return 1;
    }
    return DefHookProc(code, wParam, lParam, &NextHook);
}

void InstallHelpHook() {
    if (HelpRequestMessage != 0)
        NextHook = SetWindowsHook(WH_MSGFILTER, HELPMESSAGEFILTERHOOKFUNCTION);
}

void RemoveHelpHook() {
    if (HelpRequestMessage != 0)
        UnhookWindowsHook(WH_MSGFILTER, HELPMESSAGEFILTERHOOKFUNCTION);
}
