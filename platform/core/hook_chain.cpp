// The message-filter hook chain: the newest hook is called first, and hands the message
// on to the one it replaced through DefHookProc.

#include "platform/core/hook_chain.h"

#include "platform/core/window_manager.h"
#include "platform/core/window_record.h"

#include <algorithm>
#include <vector>

namespace {

// Oldest first, so the back is the hook called first.
std::vector<HOOKPROC>& Chain() {
    static std::vector<HOOKPROC> chain;
    return chain;
}

} // namespace

// The caller keeps the returned hook and passes it to DefHookProc. Null comes back both for a
// refused hook and for the first one installed, so it does not tell failure by itself.
HOOKPROC SetWindowsHook(int kind, HOOKPROC hook) {
    if (kind != WH_MSGFILTER || hook == nullptr) {
        return nullptr;
    }
    auto& chain = Chain();
    HOOKPROC previous = chain.empty() ? nullptr : chain.back();
    chain.push_back(hook);
    return previous;
}

BOOL UnhookWindowsHook(int kind, HOOKPROC hook) {
    auto& chain = Chain();
    // A hook installed twice is in the chain twice, and one call removes the older of the two.
    auto it = std::find(chain.begin(), chain.end(), hook);
    if (kind != WH_MSGFILTER || it == chain.end()) {
        return 0;
    }
    chain.erase(it);
    return 1;
}

LRESULT DefHookProc(int code, WPARAM wParam, LPARAM lParam, HOOKPROC* next) {
    if (next == nullptr || *next == nullptr) {
        return 0;
    }
    return (*next)(code, wParam, lParam);
}

bool CallMessageFilter(int code, MSG* message) {
    auto& chain = Chain();
    if (chain.empty()) {
        return false;
    }
    // Just the newest hook is called here; older ones see the message if it passes it on. A result
    // other than 0 means taken.
    return chain.back()(code, 0, reinterpret_cast<LPARAM>(message)) != 0;
}

bool MessageFilterInstalled() {
    return !Chain().empty();
}

int MessageFilterCodeOf(HWND window) {
    // The top-level window's class decides, so a button inside a dialog is filtered as the dialog
    // is.
    WindowRecord* record = FindWindowRecord(TopLevelOf(window));
    if (record == nullptr) {
        return kNotFiltered;
    }
    if (record->className == kDialogClass) {
        return MSGF_DIALOGBOX;
    }
    if (record->className == kMessageBoxClass) {
        return MSGF_MESSAGEBOX;
    }
    return kNotFiltered;
}

bool FilterKeyMessage(MSG* message) {
    if (!MessageFilterInstalled()) {
        return false;
    }
    const int code = MessageFilterCodeOf(message->hwnd);
    return code != kNotFiltered && CallMessageFilter(code, message);
}
