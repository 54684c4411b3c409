// A profile that exists but cannot be read, or that a dialog could not write, told to the
// user: by the saver in one line on standard error, by the dialogs in a message box.
#pragma once

#include "platform/types.h"

#include <string>

// The saver's look at the profile before it starts: 1 when the profile can be read (or
// there is none); otherwise the line "quenva: the settings file PATH cannot be read:
// REASON" on standard error and 0, for the saver must not run unprotected because it
// could not see that protection is on. Loads the shell's texts.
BOOL SaverProfileReadable();

// The configuration dialog's look at the profile as it opens: a message box owned by the
// dialog when the profile exists but cannot be read, saying that the dialog shows the
// defaults and that the file is left as it is.
void WarnOfUnreadableProfile(HWND dialog);

// The message box owned by `dialog` that says the profile could not be written, naming the
// file and the reason.
void ShowProfileWriteFailure(HWND dialog, const std::string& reason);
