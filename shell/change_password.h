// The change-password dialog, which the configuration dialog opens to set, change or
// remove the screen-saver password shared by every saver of the machine.
#pragma once

#include "platform/types.h"
#include "shell/password.h"

struct ChangePasswordRecord {
    // The stored form of the password as it was when the dialog opened.
    char StoredPassword[PasswordBufferSize] = {};
    // The latest help request's answer: not 0 when the help engine was started.
    BOOL HelpShown = 0;
};
extern ChangePasswordRecord ChangePassword;

// Ends with 1 when the new password was stored, 0 when cancelled or closed.
BOOL DLGCHANGEPASSWORD(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The configuration's "Set Password..." button: the change-password dialog, owned by
// `owner`, for the saver's own password; with the login password, which is the
// account's and changed with it, a message box that says so in place of the dialog.
void OfferPasswordChange(HWND owner);
