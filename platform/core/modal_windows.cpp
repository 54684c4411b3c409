// Modal dialogs and message boxes: the owner disabled while one runs, the window shown
// and active, the modal loop, then the owner enabled again with its focus back and the
// activation given back to it. The driver makes the native window and its controls.

#include "platform/core/dialog_driver.h"
#include "platform/core/dialog_manager.h"
#include "platform/core/input_routing.h"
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
    HWND firstTabStop = DriverMakeDialog(dialog, *dialogTemplate, owner);
    if (!InitDialog(dialog, firstTabStop)) {
        return -1; // the procedure destroyed its dialog while it opened
    }
    bool ownerDisabled = false;
    // A dialog that ended while it opened is never shown.
    if (!FindWindowRecord(dialog)->modalEnded) {
        ownerDisabled = DisableOwner(owner);
        if (FindWindowRecord(dialog) != nullptr) {
            SetActiveTopLevel(dialog); // the keys taken from now on are the dialog's
            ShowWindow(dialog, SW_SHOW);
            ApplyPendingFocus(dialog);
            RunModalLoop(dialog, MSGF_DIALOGBOX);
        }
    }
    return CloseModal(dialog, owner, ownerDisabled, DialogResult(dialog));
}

int MessageBox(HWND owner, const char* text, const char* caption, UINT style) {
    DriverPrepareModal();
    if (!DriverDrawsModal()) {
        return 0; // no box, no answer
    }
    owner = TopLevelOf(owner);
    HWND box = NewMessageBoxRecord(owner, caption, style);
    DriverMakeMessageBox(box, text != nullptr ? text : "");
    bool ownerDisabled = DisableOwner(owner);
    ShowWindow(box, SW_SHOW);
    RunModalLoop(box, MSGF_MESSAGEBOX);
    // A box that went without an answer (its window destroyed) answers as if closed.
    WindowRecord* live = FindWindowRecord(box);
    int result =
        live != nullptr && live->modalEnded ? live->modalResult : MessageBoxCloseAnswer(style);
    return CloseModal(box, owner, ownerDisabled, result);
}
