// The password prompt, which the gate shows over the running saver, and the
// wrong-password notice, which the prompt shows after a wrong password. Both bear the
// saver's short name as their title.
#pragma once

#include "login/password_source.h"
#include "platform/types.h"

struct PasswordDialogsRecord {
    BOOL NoticeOpen = 0;      // set by the prompt while the notice is shown
    BOOL NoticeDismissed = 0; // cleared when the notice opens, set when a command ends it
    // The password that the open prompt asks for, read from the profile when it opens.
    PasswordSource Source = PasswordSource::Saver;
    // Set while the prompt waits out the delay that PAM asks of a wrong login password:
    // its field and buttons are greyed, and the notice follows when the wait ends.
    BOOL FailDelayRunning = 0;
};
extern PasswordDialogsRecord PasswordDialogs;

// Ends with 1 for the right password, 0 for Cancel, a wrong password (after the
// notice) or a close request. With the login password a wrong one first waits out
// PAM's delay, the prompt greyed, with Cancel and close requests refused meanwhile.
BOOL DLGGETPASSWORD(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Ends with 1 at its first command.
BOOL DLGINVALIDPASSWORD(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
