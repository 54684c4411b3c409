// The configuration dialog: the pattern settings and the password protection flag,
// written to the profile when confirmed, and the doors to the palette, spinning-rate
// and change-password dialogs.
#pragma once

#include "platform/types.h"

struct ConfigureDialogRecord {
    int16_t PasswordProtected = 0;    // the flag as the dialog edits it, 0 or 1
    HWND SetPasswordButton = nullptr; // control 109, enabled exactly while protected
    HWND OkButton = nullptr;          // the focus returns here after the password dialog
};
extern ConfigureDialogRecord ConfigureDialog;

// Ends with 1 when confirmed, 0 when cancelled.
BOOL SCREENSAVERCONFIGUREDIALOG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
