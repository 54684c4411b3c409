// The end of a dialog's OK: its group of settings written at once, or the dialog kept open.
#pragma once

#include "platform/types.h"
#include "shared/settings.h"

// Ends the group of settings that the dialog's OK began with BeginSettingsGroup. Answers 1
// when the group is written; otherwise the settings go back to `before`, a message box
// owned by the dialog names the file and the reason, and it answers 0, so that the dialog
// stays open with what was typed.
BOOL EndDialogSettings(HWND dialog, const SaverSettingsRecord& before);
