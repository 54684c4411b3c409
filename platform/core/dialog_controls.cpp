// The control procedures: what a button, an edit field and a static hold and how they
// answer their messages. The widgets only show it (platform/core/dialog_driver.h).

#include "platform/core/dialog_driver.h"
#include "platform/core/dialog_manager.h"
#include "platform/core/window_record.h"
#include "platform/message_loop.h"
#include "platform/messages.h"
#include "platform/secret.h"
#include "platform/window.h"

#include <algorithm>
#include <unordered_map>

namespace {

std::unordered_map<HWND, ControlState>& ControlStates() {
    static std::unordered_map<HWND, ControlState> states;
    return states;
}

DWORD ButtonKind(const WindowRecord& record) {
    return record.style & kButtonKindBits;
}

bool IsCheckable(DWORD kind) {
    return kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX || kind == BS_3STATE ||
           kind == BS_AUTO3STATE || kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON;
}

bool IsThreeState(DWORD kind) {
    return kind == BS_3STATE || kind == BS_AUTO3STATE;
}

void NotifyDialog(HWND control, WORD code) {
    WindowRecord* record = FindWindowRecord(control);
    if (record == nullptr || record->destroying) {
        return;
    }
    SendMessage(record->parent, WM_COMMAND, WORD(record->id),
                LPARAM(MAKELONG(WORD(reinterpret_cast<uintptr_t>(control)), code)));
}

// Only what a check box or radio button can show: 0 or 1, and 2 for three states.
void SetCheck(HWND control, UINT check) {
    WindowRecord* record = FindWindowRecord(control);
    if (record == nullptr || !IsCheckable(ButtonKind(*record))) {
        return;
    }
    UINT shown = check == 2 && IsThreeState(ButtonKind(*record)) ? 2 : check != 0 ? 1 : 0;
    ControlState& state = ControlStates()[control];
    if (state.check != shown) {
        state.check = shown;
        DriverControlChanged(control, ControlChange::Check);
    }
}

// An automatic radio button clicked is checked, and the other automatic radio buttons of
// its group (from a WS_GROUP control to the next) are not.
void CheckInGroup(HWND button) {
    WindowRecord* record = FindWindowRecord(button);
    std::vector<HWND> siblings;
    ForEachWindowRecord([&](WindowRecord& other) {
        if (other.parent == record->parent && !other.destroying) {
            siblings.push_back(other.handle);
        }
    });
    auto at = std::find(siblings.begin(), siblings.end(), button);
    auto first = at;
    while (first != siblings.begin() && (FindWindowRecord(*first)->style & WS_GROUP) == 0) {
        --first;
    }
    auto end = at + 1;
    while (end != siblings.end() && (FindWindowRecord(*end)->style & WS_GROUP) == 0) {
        ++end;
    }
    for (auto it = first; it != end; ++it) {
        WindowRecord* other = FindWindowRecord(*it);
        if (other->className == "button" && ButtonKind(*other) == BS_AUTORADIOBUTTON) {
            SetCheck(*it, *it == button ? 1 : 0);
        }
    }
}

// An edit field holds at most its limit, as setting a longer text or a lower limit cuts it.
void KeepWithinLimit(WindowRecord& record, const ControlState& state) {
    if (int(record.title.size()) > state.limit) {
        // What is cut off may be part of a password: wiped, not left in the storage.
        WipeSecret(record.title.data() + state.limit, record.title.size() - size_t(state.limit));
        record.title.resize(size_t(state.limit));
    }
}

// What every control does: keeps its text, forgets its state as it goes, and leaves the
// rest to the default processing.
LRESULT ControlMessage(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
    WindowRecord* record = FindWindowRecord(control);
    switch (message) {
    case WM_SETTEXT:
        SetRecordTitle(*record, lParam != 0 ? reinterpret_cast<const char*>(lParam) : "");
        if (record->className == "edit") {
            KeepWithinLimit(*record, ControlStates()[control]);
        }
        DriverControlChanged(control, ControlChange::Text);
        if (record->className == "edit") {
            // Setting a field's text reports a change, as typing does.
            NotifyDialog(control, EN_CHANGE);
        }
        return 1;
    case WM_DESTROY:
        ControlStates().erase(control);
        return 0;
    default:
        return DefWindowProc(control, message, wParam, lParam);
    }
}

// The control messages overlap in number from one class to the next (BM_SETCHECK and
// EM_SETSEL share theirs), so each class has its own procedure.
LRESULT ButtonWindowProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
    WindowRecord* record = FindWindowRecord(control);
    if (record == nullptr) {
        return 0;
    }
    switch (message) {
    case BM_SETCHECK:
        SetCheck(control, UINT(wParam));
        return 0;
    case BM_GETCHECK:
        return ControlStates()[control].check;
    case BM_SETSTYLE: {
        DWORD kind = ButtonKind(*record);
        if (kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON) {
            record->style = (record->style & ~kButtonKindBits) | (DWORD(wParam) & kButtonKindBits);
            DriverControlChanged(control, ControlChange::Style);
        }
        return 0;
    }
    default:
        return ControlMessage(control, message, wParam, lParam);
    }
}

LRESULT EditWindowProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
    WindowRecord* record = FindWindowRecord(control);
    if (record == nullptr) {
        return 0;
    }
    switch (message) {
    case WM_SETTEXT: {
        // A field whose text is set shows it from its start, the caret before the first
        // character and nothing selected, however little of it fits.
        ControlState& state = ControlStates()[control];
        state.selectionStart = 0;
        state.selectionEnd = 0;
        return ControlMessage(control, message, wParam, lParam);
    }
    case EM_LIMITTEXT: {
        ControlState& state = ControlStates()[control];
        // 0 lifts the limit to the most a field can hold.
        state.limit = wParam == 0 ? kMostEditText : int(std::min<WPARAM>(wParam, kMostEditText));
        KeepWithinLimit(*record, state);
        DriverControlChanged(control, ControlChange::Limit);
        return 0;
    }
    case EM_SETSEL: {
        ControlState& state = ControlStates()[control];
        // A start before the text is its start; an end before the start or past the text
        // (-1) is the text's end.
        int length = int(record->title.size());
        int start = std::clamp<int>(int16_t(LOWORD(uint32_t(lParam))), 0, length);
        int end = int16_t(HIWORD(uint32_t(lParam)));
        end = end < 0 || end > length ? length : end;
        state.selectionStart = start;
        state.selectionEnd = std::max(end, start);
        DriverControlChanged(control, ControlChange::Selection);
        return 0;
    }
    default:
        return ControlMessage(control, message, wParam, lParam);
    }
}

LRESULT StaticWindowProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
    if (FindWindowRecord(control) == nullptr) {
        return 0;
    }
    switch (message) {
    case STM_SETICON: {
        ControlState& state = ControlStates()[control];
        HICON previous = state.icon;
        state.icon = reinterpret_cast<HICON>(wParam);
        DriverControlChanged(control, ControlChange::Icon);
        return reinterpret_cast<LRESULT>(previous);
    }
    case STM_GETICON: {
        auto it = ControlStates().find(control);
        return it != ControlStates().end() ? reinterpret_cast<LRESULT>(it->second.icon) : 0;
    }
    default:
        return ControlMessage(control, message, wParam, lParam);
    }
}

} // namespace

WNDPROC ControlProcedure(ControlClass kind) {
    return kind == ControlClass::Button ? ButtonWindowProc
           : kind == ControlClass::Edit ? EditWindowProc
                                        : StaticWindowProc;
}

ControlClass ControlClassOf(HWND control) {
    WindowRecord* record = FindWindowRecord(control);
    if (record == nullptr) {
        return ControlClass::Static;
    }
    return record->className == "button" ? ControlClass::Button
           : record->className == "edit" ? ControlClass::Edit
                                         : ControlClass::Static;
}

const ControlState* FindControlState(HWND control) {
    auto it = ControlStates().find(control);
    return it != ControlStates().end() ? &it->second : nullptr;
}

void ButtonClicked(HWND button) {
    WindowRecord* record = FindWindowRecord(button);
    if (record == nullptr || record->destroying || record->className != "button") {
        return;
    }
    UINT check = ControlStates()[button].check;
    switch (ButtonKind(*record)) {
    case BS_AUTOCHECKBOX:
        SetCheck(button, check != 0 ? 0 : 1);
        break;
    case BS_AUTO3STATE:
        SetCheck(button, (check + 1) % 3); // unchecked, checked, indeterminate, unchecked
        break;
    case BS_AUTORADIOBUTTON:
        CheckInGroup(button);
        break;
    case BS_GROUPBOX:
        return; // a frame with a caption, never pressed
    default:
        break;
    }
    NotifyDialog(button, BN_CLICKED);
}

void EditTextTyped(HWND edit, const std::string& text) {
    WindowRecord* record = FindWindowRecord(edit);
    if (record == nullptr || record->destroying || record->className != "edit") {
        return;
    }
    SetRecordTitle(*record, text);
    KeepWithinLimit(*record, ControlStates()[edit]);
    NotifyDialog(edit, EN_CHANGE);
}
