// Modal dialogs and message boxes (dialogs of their own, platform/core/message_box.h):
// the owner disabled while one runs, the window shown and active, the modal loop, then
// the owner enabled again with its focus back and the activation given back to it. The
// driver makes the native window and its controls.

#include "platform/core/dialog_driver.h"
#include "platform/core/dialog_manager.h"
#include "platform/core/input_routing.h"
#include "platform/core/message_box.h"
#include "platform/core/message_queue.h"
#include "platform/core/window_manager.h"
#include "platform/core/window_record.h"
#include "platform/dialog.h"
#include "platform/dialog_template.h"
#include "platform/hook.h"

namespace {

// Disables the owner for the time of a modal window, if it was enabled; answers
// whether it did, so that the owner is enabled again exactly then.
bool DisableOwner(HWND owner) {
    if (owner == nullptr || !IsWindowEnabled(owner)) {
        return false;
    }
    EnableWindow(owner, 0);
    return true;
}

// The modal window has ended: the owner is enabled before the window goes, so that it
// can take the activation, which is then asked for.
int CloseModal(HWND modal, HWND owner, bool ownerDisabled, int result) {
    if (ownerDisabled) {
        EnableWindow(owner, 1);
    }
    DestroyWindow(modal);
    ActivateWindowOf(owner);
    return result;
}

// Opens the modal window of a new dialog record over its owner and runs it until it
// ends: its native window and controls made, WM_INITDIALOG, then, unless it ended
// meanwhile (it is never shown then), the owner disabled and the window shown, active,
// with its focus, in its modal loop. False when its procedure destroyed it while it
// opened; `ownerDisabled` tells whether the owner is to be enabled again.
bool RunModal(HWND window, const DialogTemplate& dialogTemplate, HWND owner, int filterCode,
              bool* ownerDisabled) {
    *ownerDisabled = false;
    HWND firstTabStop = DriverMakeDialog(window, dialogTemplate, owner);
    if (!InitDialog(window, firstTabStop)) {
        return false;
    }
    if (!FindWindowRecord(window)->modalEnded) {
        *ownerDisabled = DisableOwner(owner);
        if (FindWindowRecord(window) != nullptr) {
            SetActiveTopLevel(window); // the keys taken from now on are the window's
            ShowWindow(window, SW_SHOW);
            ApplyPendingFocus(window);
            RunModalLoop(window, filterCode);
        }
    }
    return true;
}

} // namespace

int DialogBox(HINSTANCE instance, WORD templateId, HWND owner, DLGPROC procedure) {
    return DialogBoxIndirect(instance, FindDialogTemplate(templateId), owner, procedure);
}

int DialogBoxIndirect(HINSTANCE instance, const DialogTemplate* dialogTemplate, HWND owner,
                      DLGPROC procedure) {
    DriverPrepareModal();
    if (dialogTemplate == nullptr || !DriverDrawsModal()) {
        return -1;
    }
    owner = TopLevelOf(owner);
    HWND dialog = NewDialogRecord(instance, *dialogTemplate, owner, procedure);
    bool ownerDisabled = false;
    if (!RunModal(dialog, *dialogTemplate, owner, MSGF_DIALOGBOX, &ownerDisabled)) {
        return -1; // the procedure destroyed its dialog while it opened
    }
    return CloseModal(dialog, owner, ownerDisabled, DialogResult(dialog));
}

int MessageBox(HWND owner, const char* text, const char* caption, UINT style) {
    DriverPrepareModal();
    if (!DriverDrawsModal()) {
        return 0; // no box, no answer
    }
    owner = TopLevelOf(owner);
    const MessageBoxLayout layout(text, caption, style);
    HWND box = NewDialogRecord(nullptr, layout.Template(), owner, MessageBoxProc);
    FindWindowRecord(box)->className = kMessageBoxClass;
    const int closeAnswer = MessageBoxCloseAnswer(style);
    bool ownerDisabled = false;
    if (!RunModal(box, layout.Template(), owner, MSGF_MESSAGEBOX, &ownerDisabled)) {
        return closeAnswer;
    }
    // A box that went without an answer (its window destroyed) answers as if closed.
    WindowRecord* live = FindWindowRecord(box);
    int result = live != nullptr && live->modalEnded ? live->modalResult : closeAnswer;
    return CloseModal(box, owner, ownerDisabled, result);
}
