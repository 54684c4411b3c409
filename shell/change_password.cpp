/*
 * Runs the dialog that sets, changes or removes the saver's own password, and decides whether it
 * is offered at all. OfferPasswordChange opens it modally unless the login password is in use, and
 * DLGCHANGEPASSWORD then routes each message to a helper. Opening reads the stored password into
 * ChangePassword, and whether that text is empty steers which fields and buttons are live and
 * whether OK checks the old password. Edits re-enable controls as the user types, and OK compares,
 * stores and ends the dialog only when the store succeeds.
 */
#include "shell/change_password.h"

#include "platform/dialog.h"
#include "platform/help.h"
#include "platform/message_loop.h"
#include "platform/messages.h"
#include "platform/text.h"
#include "platform/window.h"
#include "resources/tresk.h"
#include "shared/shell_state.h"
#include "shell/profile_failure.h"

#include <string>

// StoredPassword is filled at each opening and compared at OK; an empty text means that no
// password is set. HelpShown keeps the result of the latest help request, so that closing the
// dialog also closes the help.
ChangePasswordRecord ChangePassword;

namespace {

// What "Set Password..." says when the saver asks for the login password.
const char LoginPasswordNote[] =
    "Quenvale asks for your login password, so it has no password of its own to set.  "
    "Change your login password as you always do (with passwd, for example).";

// The help topic of this dialog.
constexpr DWORD PasswordHelpContext = 9000;

const int PasswordFields[] = {IDC_OLD_PASSWORD, IDC_NEW_PASSWORD, IDC_RETYPE_PASSWORD};

void EnableControl(HWND dialog, int id, BOOL enable) {
    EnableWindow(GetDlgItem(dialog, id), enable);
}

// The new and retyped fields with their labels, which wait for the old password.
void EnableNewFields(HWND dialog, BOOL enable) {
    EnableControl(dialog, IDC_NEW_PASSWORD, enable);
    EnableControl(dialog, IDC_NEW_LABEL, enable);
    EnableControl(dialog, IDC_RETYPE_PASSWORD, enable);
    EnableControl(dialog, IDC_RETYPE_LABEL, enable);
}

// The array reference admits only buffers of exactly PasswordBufferSize, so the limit passed on
// always matches the buffer.
void ReadField(HWND dialog, int id, char (&text)[PasswordBufferSize]) {
    GetDlgItemText(dialog, id, text, PasswordBufferSize);
}

void OpenChangePassword(HWND dialog) {
    for (int id : PasswordFields)
        SendDlgItemMessage(dialog, id, EM_LIMITTEXT, PasswordLength, 0);
    ReadStoredPassword(ChangePassword.StoredPassword);
    if (ChangePassword.StoredPassword[0] != '\0') {
        EnableNewFields(dialog, 0);
        SetFocus(GetDlgItem(dialog, IDC_OLD_PASSWORD));
    } else {
        // With no password stored there is nothing to confirm, so the old field is closed and
        // typing starts in the new one.
        EnableControl(dialog, IDC_OLD_PASSWORD, 0);
        EnableControl(dialog, IDC_OLD_LABEL, 0);
        // Enter must not lead to a disabled button, so Cancel becomes the default before OK is
        // disabled; NewFieldChanged turns this round once there is text.
        SendMessage(dialog, DM_SETDEFID, IDCANCEL, 0);
        EnableControl(dialog, IDOK, 0);
        SetFocus(GetDlgItem(dialog, IDC_NEW_PASSWORD));
    }
}

void OldFieldChanged(HWND dialog) {
    char old[PasswordBufferSize];
    ReadField(dialog, IDC_OLD_PASSWORD, old);
    EnableNewFields(dialog, old[0] != '\0' ? 1 : 0);
}

void NewFieldChanged(HWND dialog) {
    char typed[PasswordBufferSize];
    ReadField(dialog, IDC_NEW_PASSWORD, typed);
    // With a password stored, an empty new field is a valid answer, since it removes the password,
    // so OK is enabled whatever the text. Without one, an empty text would change nothing, and OK
    // follows the field.
    if (ChangePassword.StoredPassword[0] != '\0') {
        EnableControl(dialog, IDOK, 1);
        return;
    }
    const bool some = typed[0] != '\0';
    SendMessage(dialog, DM_SETDEFID, some ? IDOK : IDCANCEL, 0);
    EnableControl(dialog, IDOK, some ? 1 : 0);
}

void QuitHelpIfShown(HWND dialog) {
    if (ChangePassword.HelpShown != 0)
        WinHelp(dialog, ShellStrings.HelpFile, HELP_QUIT, 0);
}

// Answers 1 when the dialog ends, 0 when it stays open.
BOOL ConfirmChangePassword(HWND dialog) {
    char old[PasswordBufferSize];
    char typed[PasswordBufferSize];
    char retyped[PasswordBufferSize];
    ReadField(dialog, IDC_OLD_PASSWORD, old);
    // Encoded in place because StoredPassword is compared in its encoded form; the new texts stay
    // as typed for their own comparison.
    EncodePassword(old);
    ReadField(dialog, IDC_NEW_PASSWORD, typed);
    ReadField(dialog, IDC_RETYPE_PASSWORD, retyped);

    if (ChangePassword.StoredPassword[0] != '\0' &&
        lstrcmpi(old, ChangePassword.StoredPassword) != 0) {
        MessageBox(dialog, ShellStrings.WrongOldText, ShellStrings.ChangeCaption, MB_ICONHAND);
        SetDlgItemText(dialog, IDC_NEW_PASSWORD, "");
        SetDlgItemText(dialog, IDC_RETYPE_PASSWORD, "");
        SetDlgItemText(dialog, IDC_OLD_PASSWORD, "");
        SetFocus(GetDlgItem(dialog, IDC_OLD_PASSWORD));
        return 0;
    }
    if (lstrcmpi(typed, retyped) != 0) {
        MessageBox(dialog, ShellStrings.MismatchText, ShellStrings.ChangeCaption, MB_ICONHAND);
        SetDlgItemText(dialog, IDC_NEW_PASSWORD, "");
        SetDlgItemText(dialog, IDC_RETYPE_PASSWORD, "");
        SetFocus(GetDlgItem(dialog, IDC_NEW_PASSWORD));
        return 0;
    }
    // Both new fields empty store the empty text, which removes the password. A password
    // that could not be stored keeps the dialog open, its fields as typed.
    std::string reason;
    if (!StorePassword(typed, &reason)) {
        ShowProfileWriteFailure(dialog, reason);
        return 0;
    }
    // EndDialog only marks the dialog to end; its window lives until the procedure returns, so the
    // handle still serves the help call.
    EndDialog(dialog, 1);
    QuitHelpIfShown(dialog);
    return 1;
}

void RequestPasswordHelp(HWND dialog) {
    ChangePassword.HelpShown =
        WinHelp(dialog, ShellStrings.HelpFile, HELP_CONTEXT, PasswordHelpContext);
    // A failed request leaves HelpShown at 0, so closing the dialog then sends no HELP_QUIT.
    if (ChangePassword.HelpShown == 0)
        MessageBox(dialog, ShellStrings.HelpMemoryText, ShortName, MB_OK);
}

} // namespace

BOOL DLGCHANGEPASSWORD(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    (void)lParam;
    if (message == WM_INITDIALOG) {
        OpenChangePassword(dialog);
        return 0; // the focus has been set here
    }
    // The help key's request, when the message could be registered.
    if (HelpRequestMessage != 0 && message == HelpRequestMessage) {
        RequestPasswordHelp(dialog);
        return 0;
    }
    if (message != WM_COMMAND)
        return 0;
    // Only the control's number is looked at, not its notification code, so the field handlers run
    // for every notification. They work from the field's present text, which makes repeated calls
    // harmless.
    switch (int(LOWORD(uint32_t(wParam)))) {
    case IDC_OLD_PASSWORD:
        OldFieldChanged(dialog);
        return 0;
    case IDC_NEW_PASSWORD:
        NewFieldChanged(dialog);
        return 0;
    case IDOK:
        return ConfirmChangePassword(dialog);
    case IDCANCEL:
        EndDialog(dialog, 0);
        QuitHelpIfShown(dialog);
        return 0;
    case IDC_PASSWORD_HELP:
        RequestPasswordHelp(dialog);
        return 0;
    default:
        return 0;
    }
}

void OfferPasswordChange(HWND owner) {
    if (ReadPasswordSource() == PasswordSource::Login) {
        MessageBox(owner, LoginPasswordNote, ShellStrings.ChangeCaption, MB_ICONINFORMATION);
        return;
    }
    // Procedure instances cannot fail to be made on this desktop.
    DialogBox(InstanceHandle, WORD(IDD_CHANGEPASSWORD), owner, DLGCHANGEPASSWORD);
}
