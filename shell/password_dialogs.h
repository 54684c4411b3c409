// The password prompt, which the gate shows over the running saver, and the
// wrong-password notice, which the prompt shows after a wrong password. Both bear the
// saver's short name as their title.
#pragma once

#include "platform/types.h"

struct PasswordDialogsRecord {
    BOOL NoticeOpen = 0;      // set by the prompt while the notice is shown
    BOOL NoticeDismissed = 0; // cleared when the notice opens, set when a command ends it
};
extern PasswordDialogsRecord PasswordDialogs;

// Ends with 1 for the right password, 0 for Cancel, a wrong password (after the
// notice) or a close request.
BOOL DLGGETPASSWORD(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Ends with 1 at its first command.
BOOL DLGINVALIDPASSWORD(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
