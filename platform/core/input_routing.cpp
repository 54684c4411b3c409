#include "platform/core/input_routing.h"

#include "platform/core/dialog_manager.h"
#include "platform/core/window_manager.h"
#include "platform/core/window_record.h"
#include "platform/messages.h"

namespace {

// The last key and character message: WM_SYSDEADCHAR.
constexpr UINT kLastKeyboardMessage = 0x0107;

HWND focus = nullptr;
HWND active = nullptr;

bool Live(HWND window) {
    WindowRecord* record = FindWindowRecord(window);
    return record != nullptr && !record->destroying;
}

// Whether `window` is `ancestor` or lies in it.
bool LiesIn(HWND window, HWND ancestor) {
    for (WindowRecord* record = FindWindowRecord(window); record != nullptr;
         record = FindWindowRecord(record->parent)) {
        if (record->handle == ancestor) {
            return true;
        }
    }
    return false;
}

} // namespace

void SetKeyboardFocus(HWND window) {
    focus = window;
    // Each top-level window remembers where its focus was last, for when it is enabled
    // again after a modal window of its own; in a dialog the default look follows it.
    if (WindowRecord* top = FindWindowRecord(TopLevelOf(window)); top != nullptr) {
        const bool moved = top->lastFocus != window;
        top->lastFocus = window;
        if (moved) {
            ShowDefaultLook(top->handle);
        }
    }
}

HWND KeyboardFocus() {
    return Live(focus) ? focus : nullptr;
}

void SetActiveTopLevel(HWND window) {
    active = window;
}

HWND ActiveTopLevel() {
    return Live(active) ? active : nullptr;
}

// Clears the focus alone; the top-level window's lastFocus stays, so the focus can be put back
// there later.
void FocusLeavesDisabled(HWND window) {
    if (window != nullptr && LiesIn(focus, window)) {
        focus = nullptr;
    }
}

bool IsKeyboardInput(UINT message) {
    return message >= WM_KEYDOWN && message <= kLastKeyboardMessage;
}

bool IsMouseInput(UINT message) {
    return message >= WM_MOUSEMOVE && message <= WM_MBUTTONDBLCLK;
}

bool TakesInput(HWND window) {
    if (!Live(window)) {
        return false;
    }
    // One disabled or dying ancestor is enough to refuse, so a control needs no flag of its own
    // when its dialog is disabled.
    for (WindowRecord* record = FindWindowRecord(window); record != nullptr;
         record = FindWindowRecord(record->parent)) {
        if (!record->enabled || record->destroying) {
            return false;
        }
    }
    return true;
}

HWND InputTarget(HWND received, UINT message) {
    if (IsMouseInput(message)) {
        return TakesInput(received) ? received : nullptr;
    }
    if (!IsKeyboardInput(message)) {
        return received;
    }
    // The order matters: a disabled focus passes the key to the active window, while a refused
    // mouse message above is dropped at once.
    for (HWND candidate : {KeyboardFocus(), ActiveTopLevel(), received}) {
        if (candidate != nullptr && TakesInput(candidate)) {
            return candidate;
        }
    }
    return nullptr;
}
