// The gate that the input watch asks before the saver closes.
#pragma once

#include "platform/types.h"

// The protection flag, "PWProtected" in the saver's own section, read anew at every
// call: 0 (absent, empty or 0 in the profile) lets the saver close without asking.
WORD ReadProtectionFlag();

// 1 when the saver may close, 0 when it goes on. With protection on it shows the
// password prompt modally, owned by the window, and answers 1 only for the right
// password; a prompt that cannot be shown lets the saver go on.
WORD PasswordGate(HWND window);
