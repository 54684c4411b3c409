// Dialogs built from their templates, default dialog processing, the dialog's items by
// number, and the keys that the dialog manager takes.

#include "platform/core/dialog_manager.h"

#include "platform/core/dialog_driver.h"
#include "platform/core/window_manager.h"
#include "platform/core/window_record.h"
#include "platform/dialog.h"
#include "platform/message_loop.h"
#include "platform/messages.h"
#include "platform/window.h"

#include <algorithm>

namespace {

// EM_SETSEL's end that reaches past any text: the whole text is selected.
constexpr WORD kToTheEnd = 0xFFFF;

// Rounds to the nearest whole, halves away from zero, by moving the product half a denominator
// outward before the truncating division: with a base of 7, 2 units give (14 + 2) / 4 = 4 and -2
// give -4. The product is 64 bits wide so that it cannot overflow; the denominator has to be
// positive.
int MulDivRounded(int value, int numerator, int denominator) {
    long long product = static_cast<long long>(value) * numerator;
    long long half = denominator / 2;
    return int(product >= 0 ? (product + half) / denominator : (product - half) / denominator);
}

const char* ClassNameOf(ControlClass kind) {
    return kind == ControlClass::Button ? "button" : kind == ControlClass::Edit ? "edit" : "static";
}

// The low word keeps only the lowest 16 bits of the handle, the high word the notification code. A
// null control gives a low word of 0.
LPARAM FromControl(HWND control, WORD code) {
    return LPARAM(MAKELONG(WORD(reinterpret_cast<uintptr_t>(control)), code));
}

// The dialog's controls in template order, as the dialog manager's keys see them.
std::vector<NavigationControl> DescribeControls(HWND dialog, std::vector<HWND>* handles) {
    // Both lists grow together, so index i means the same control in each; the answers of the
    // navigation code are turned back into handles that way. Each text is a view of the record's
    // title, not a copy, and holds only while that title and its record do.
    std::vector<NavigationControl> controls;
    ForEachWindowRecord([&](WindowRecord& record) {
        if (record.parent != dialog || record.destroying) {
            return;
        }
        controls.push_back({ControlClassOf(record.handle), record.style, record.title, record.id,
                            record.visible, record.enabled});
        handles->push_back(record.handle);
    });
    return controls;
}

// A window that is not among the dialog's controls gives -1, which the navigation code reads as
// "no control has the focus".
int IndexOf(const std::vector<HWND>& handles, HWND window) {
    auto found = std::find(handles.begin(), handles.end(), window);
    return found != handles.end() ? int(found - handles.begin()) : -1;
}

// DM_GETDEFID's answer: the default button's id, with DC_HASDEFID; 0 for none.
LRESULT DefaultAnswerOf(const WindowRecord& dialog) {
    // An id of 0 therefore cannot be a default. A negative id travels as an unsigned word and
    // becomes negative again where AnswerDialogKey casts the low word to int16_t.
    return dialog.defaultId != 0 ? LRESULT(MAKELONG(WORD(dialog.defaultId), DC_HASDEFID)) : 0;
}

// Reached by the keyboard, a control takes the focus, and an edit field selects its text.
void FocusByKeyboard(HWND control) {
    SetFocus(control);
    if (ControlClassOf(control) == ControlClass::Edit) {
        SendMessage(control, EM_SETSEL, 0, LPARAM(MAKELONG(0, kToTheEnd)));
    }
}

// Runs after the dialog's own procedure has answered 0. It looks the record up afresh because that
// procedure may have destroyed the dialog, in which case the message ends here with 0.
LRESULT DefDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    WindowRecord* record = FindWindowRecord(dialog);
    if (record == nullptr) {
        return 0;
    }
    switch (message) {
    case WM_CLOSE: {
        // A close request is the Cancel command, unless Cancel is there and disabled.
        HWND cancel = GetDlgItem(dialog, IDCANCEL);
        if (cancel != nullptr && !FindWindowRecord(cancel)->enabled) {
            DriverBeep();
        } else {
            // Posted, not sent, so the command is handled after WM_CLOSE has returned. With no
            // Cancel control the command goes out all the same, with a null control.
            PostMessage(dialog, WM_COMMAND, IDCANCEL, FromControl(cancel, BN_CLICKED));
        }
        return 0;
    }
    case DM_GETDEFID:
        return DefaultAnswerOf(*record);
    case DM_SETDEFID:
        // The id has to be stored before ShowDefaultLook, which reads it from the record. An id of
        // 0 leaves the dialog without a default.
        record->defaultId = int16_t(WORD(wParam));
        ShowDefaultLook(dialog);
        return 1;
    case WM_NEXTDLGCTL: {
        // A handle in the word parameter (long parameter non-zero), or the next tab stop
        // after the focus (the previous one for a non-zero word parameter).
        if (LOWORD(uint32_t(lParam)) != 0) {
            SetFocus(reinterpret_cast<HWND>(wParam));
            return 0;
        }
        std::vector<HWND> handles;
        std::vector<NavigationControl> controls = DescribeControls(dialog, &handles);
        // With the focus outside the dialog IndexOf gives -1, and the search begins at the first
        // tab stop, or at the last when going back.
        int next = NextTabStop(controls, IndexOf(handles, GetFocus()), wParam != 0);
        if (next >= 0) {
            FocusByKeyboard(handles[size_t(next)]);
        }
        return 0;
    }
    // A non-zero answer says that the background is dealt with, so default window processing does
    // not get the message.
    case WM_ERASEBKGND:
        return 1;
    default:
        return DefWindowProc(dialog, message, wParam, lParam);
    }
}

} // namespace

// ---- dialog units ----

int DialogUnits::X(int units) const {
    // baseX is the pixel width of 4 horizontal units: with a base of 8, 50 units are 400 / 4 = 100
    // pixels.
    return MulDivRounded(units, baseX, 4);
}
// baseY is the pixel height of 8 vertical units: with a base of 16, 14 units are 224 / 8 = 28
// pixels.
int DialogUnits::Y(int units) const {
    return MulDivRounded(units, baseY, 8);
}

// Dividing by 26 instead of 52 gives twice the average, and adding 1 before halving rounds it: a
// width of 338 gives 13, then 14 / 2 = 7. Both bases are at least 1, so that no metrics can shrink
// every dialog to nothing.
DialogUnits UnitsOfFontMetrics(int alphabetWidth, int lineHeight) {
    // The average width of the 52 letters, rounded to the nearest pixel.
    return DialogUnits{std::max(1, (alphabetWidth / 26 + 1) / 2), std::max(1, lineHeight)};
}

// ---- building and opening ----

HWND NewDialogRecord(HINSTANCE instance, const DialogTemplate& dialogTemplate, HWND owner,
                     DLGPROC procedure) {
    WindowRecord& record = NewWindowRecord();
    // The window procedure is the common one; the caller's procedure is kept beside it, and
    // DialogWindowProc calls it first for each message.
    record.procedure = DialogWindowProc;
    record.dialogProcedure = procedure;
    record.className = kDialogClass;
    record.instance = instance;
    record.title = dialogTemplate.caption != nullptr ? dialogTemplate.caption : "";
    record.style = dialogTemplate.style & ~WS_VISIBLE; // shown once initialised
    record.owner = owner;
    record.initialising = true;
    RaiseZOrder(record);
    return record.handle;
}

bool InitDialog(HWND dialog, HWND firstTabStop) {
    LRESULT focusFirst =
        SendMessage(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(firstTabStop), 0);
    // Looked up only after the message, since the procedure may have destroyed the dialog while
    // handling it and a pointer taken earlier would then dangle.
    WindowRecord* record = FindWindowRecord(dialog);
    if (record == nullptr) {
        return false;
    }
    record->initialising = false;
    // The focus is only noted here; ApplyPendingFocus sets it later. An answer of 0 leaves the
    // focus to whatever the procedure chose.
    if (focusFirst != 0 && firstTabStop != nullptr) {
        record->pendingFocus = firstTabStop;
    }
    return true;
}

// A result of 0 is ambiguous: EndDialog may have given it, the dialog may not have ended, or its
// record may be gone.
int DialogResult(HWND dialog) {
    WindowRecord* record = FindWindowRecord(dialog);
    return record != nullptr && record->modalEnded ? record->modalResult : 0;
}

DialogPlacement PlaceDialog(const DialogTemplate& dialogTemplate, HWND owner,
                            const DialogUnits& units) {
    WindowRecord* ownerRecord = FindWindowRecord(owner);
    const bool fromOwner = ownerRecord != nullptr && !ownerRecord->foreign &&
                           (dialogTemplate.style & DS_ABSALIGN) == 0;
    // Position and size are rounded separately, so a right edge can differ from the one that the
    // summed units would give: with a baseX of 7, x = 2 and cx = 2 become 4 + 4 = 8 pixels, while
    // 4 units are 7.
    return DialogPlacement{fromOwner ? owner : nullptr, units.X(dialogTemplate.x),
                           units.Y(dialogTemplate.y), units.X(dialogTemplate.cx),
                           units.Y(dialogTemplate.cy)};
}

std::vector<HWND> BuildDialogControls(const DialogTemplate& dialogTemplate, HWND dialog,
                                      const DialogUnits& units, HWND* firstTabStop) {
    std::vector<HWND> handles;
    *firstTabStop = nullptr;
    WindowRecord* dialogRecord = FindWindowRecord(dialog);
    if (dialogRecord == nullptr) {
        return handles;
    }
    // Copied before the loop, and the dialog's record is looked up again inside it, so nothing
    // here relies on a record staying at its address while NewWindowRecord makes others.
    HINSTANCE instance = dialogRecord->instance;
    for (size_t i = 0; i < dialogTemplate.controlCount; ++i) {
        const DialogControl& control = dialogTemplate.controls[i];
        WindowRecord& record = NewWindowRecord();
        record.procedure = ControlProcedure(control.kind);
        record.className = ClassNameOf(control.kind);
        record.parent = dialog;
        record.id = control.id;
        record.style = control.style | WS_CHILD;
        record.title = control.text != nullptr ? control.text : "";
        record.enabled = (control.style & WS_DISABLED) == 0;
        record.visible = true;
        record.instance = instance;
        record.clientWidth = int16_t(units.X(control.cx));
        record.clientHeight = int16_t(units.Y(control.cy));
        // The first default push button with a non-zero id sets the dialog's default; later ones
        // find defaultId taken and leave it alone.
        if (control.kind == ControlClass::Button &&
            (control.style & kButtonKindBits) == BS_DEFPUSHBUTTON &&
            FindWindowRecord(dialog)->defaultId == 0) {
            FindWindowRecord(dialog)->defaultId = control.id;
        }
        // Only the first tab stop in template order is kept. With none the pointer stays null, and
        // InitDialog then notes no pending focus.
        if ((control.style & WS_TABSTOP) != 0 && *firstTabStop == nullptr) {
            *firstTabStop = record.handle;
        }
        handles.push_back(record.handle);
    }
    return handles;
}

// ---- procedures ----

LRESULT DialogWindowProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    WindowRecord* record = FindWindowRecord(dialog);
    // Taken from the record before the call, as the record may no longer exist once the procedure
    // returns.
    DLGPROC procedure = record != nullptr ? record->dialogProcedure : nullptr;
    BOOL answer = procedure != nullptr ? procedure(dialog, message, wParam, lParam) : 0;
    // Returned as it is, 0 included, because InitDialog reads it to decide on the focus; default
    // processing does not see this message.
    if (message == WM_INITDIALOG) {
        return answer;
    }
    if (answer != 0) {
        // A handled deactivation keeps the dialog's active look: the window's answer 0.
        return message == WM_NCACTIVATE && wParam == 0 ? 0 : answer;
    }
    return DefDlgProc(dialog, message, wParam, lParam);
}

// ---- focus and closing ----

void ApplyPendingFocus(HWND dialog) {
    WindowRecord* record = FindWindowRecord(dialog);
    if (record == nullptr || record->pendingFocus == nullptr) {
        return;
    }
    HWND focus = record->pendingFocus;
    // Cleared before the focus moves, so that a call made again, even from the messages which the
    // move causes, finds nothing to do. The record is not touched after the move.
    record->pendingFocus = nullptr;
    FocusByKeyboard(focus);
}

void ShowDefaultLook(HWND dialog) {
    WindowRecord* record = FindWindowRecord(dialog);
    const bool isDialog = record != nullptr && (record->className == kDialogClass ||
                                                record->className == kMessageBoxClass);
    if (!isDialog || record->destroying) {
        return;
    }
    std::vector<HWND> handles;
    std::vector<NavigationControl> controls = DescribeControls(dialog, &handles);
    // The dialog's focus, kept while another window has the keyboard (a dialog of its own
    // over it), so that the look stays where Enter will press when the dialog is back.
    // The default is the dialog manager's own: its procedure hears nothing of this.
    int focus = IndexOf(handles, record->lastFocus);
    int look = DefaultLookButton(controls, focus, DefaultAnswerOf(*record));
    for (size_t i = 0; i < controls.size(); ++i) {
        DWORD kind = controls[i].style & kButtonKindBits;
        // Check boxes, radio buttons and group boxes keep their kind in the same bits, so setting
        // the style would turn them into push buttons.
        if (controls[i].kind != ControlClass::Button ||
            (kind != BS_PUSHBUTTON && kind != BS_DEFPUSHBUTTON)) {
            continue;
        }
        DWORD wanted = int(i) == look ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
        // Only buttons whose look changes get the message. When the focus goes from the default OK
        // to a Help button, OK becomes BS_PUSHBUTTON and Help BS_DEFPUSHBUTTON, and the others are
        // not redrawn.
        if (kind != wanted) {
            SendMessage(handles[i], BM_SETSTYLE, wanted, 1);
        }
    }
}

void DialogCloseRequested(HWND dialog) {
    WindowRecord* record = FindWindowRecord(dialog);
    // A grayed Close is ignored without a sound. Otherwise the request goes as a system command,
    // which the dialog's procedure sees before default processing.
    if (record != nullptr && !record->closeGrayed) {
        SendMessage(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
    }
}

// ---- keys ----

bool DialogManagerKey(HWND dialog, DialogKey key, bool act) {
    std::vector<HWND> handles;
    std::vector<NavigationControl> controls = DescribeControls(dialog, &handles);
    int focus = IndexOf(handles, GetFocus());
    // Asked by message, unlike in ShowDefaultLook, so a procedure that answers DM_GETDEFID itself
    // decides what Enter presses. Other keys do not use the value and get 0.
    LRESULT defaultAnswer =
        key.kind == DialogKey::Kind::Enter ? SendMessage(dialog, DM_GETDEFID, 0, 0) : 0;
    DialogKeyAnswer answer = AnswerDialogKey(controls, focus, defaultAnswer, key);
    using Action = DialogKeyAnswer::Action;
    // With `act` false the caller learns only whether the dialog takes the key, and nothing is
    // carried out. False means that the key belongs to the focused control.
    if (answer.action == Action::Pass || !act) {
        return answer.action != Action::Pass;
    }
    HWND control = answer.control >= 0 ? handles[size_t(answer.control)] : nullptr;
    switch (answer.action) {
    case Action::Command:
        // The procedure may destroy the dialog during this call, so nothing after the switch uses
        // the dialog or its records.
        SendMessage(dialog, WM_COMMAND, WORD(answer.id), FromControl(control, BN_CLICKED));
        break;
    case Action::Beep:
        DriverBeep();
        break;
    case Action::Press:
        // As a click: the button takes the focus, then reports to the dialog.
        SetFocus(control);
        ButtonClicked(control);
        break;
    case Action::Focus:
        FocusByKeyboard(control);
        break;
    case Action::Close:
        DialogCloseRequested(dialog);
        break;
    case Action::Pass:
    case Action::Nothing:
        break;
    }
    return true;
}

// ---- the dialog's items ----

BOOL EndDialog(HWND dialog, int result) {
    WindowRecord* record = FindWindowRecord(dialog);
    if (record == nullptr || record->className != kDialogClass) {
        return 0;
    }
    // Only marks the record: the dialog is not destroyed here, and DialogResult reads the value. A
    // second call replaces the first result. Message boxes and other windows are refused by their
    // class.
    record->modalEnded = true;
    record->modalResult = result;
    return 1;
}

HWND GetDlgItem(HWND dialog, int id) {
    HWND found = nullptr;
    // The walk does not stop at a match, so the test for null keeps the first of several controls
    // with the same id. Ids compare as signed 16-bit values: asking for 65535 finds the control
    // whose id is -1.
    ForEachWindowRecord([&](WindowRecord& record) {
        if (found == nullptr && record.parent == dialog && record.id == int16_t(id) &&
            !record.destroying) {
            found = record.handle;
        }
    });
    return found;
}

// A window without a record gives 0, the same as a control whose id is 0.
int GetDlgCtrlID(HWND control) {
    WindowRecord* record = FindWindowRecord(control);
    return record != nullptr ? record->id : 0;
}

void SetDlgItemText(HWND dialog, int id, const char* text) {
    SetWindowText(GetDlgItem(dialog, id), text);
}

int GetDlgItemText(HWND dialog, int id, char* buffer, int size) {
    return GetWindowText(GetDlgItem(dialog, id), buffer, size);
}

// The check functions below pass through here, so with duplicate ids they reach the same control
// as GetDlgItem does.
LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
    return SendMessage(GetDlgItem(dialog, id), message, wParam, lParam);
}

void CheckDlgButton(HWND dialog, int id, UINT check) {
    SendDlgItemMessage(dialog, id, BM_SETCHECK, check, 0);
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
    return UINT(SendDlgItemMessage(dialog, id, BM_GETCHECK, 0, 0));
}
