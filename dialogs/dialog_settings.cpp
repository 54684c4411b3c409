/*
 * Closes the settings group and, when that fails, rolls the in-memory settings back before showing
 * the reason.
 */
#include "dialogs/dialog_settings.h"

#include "settings/profile_store.h"
#include "shell/profile_failure.h"

#include <string>

BOOL EndDialogSettings(HWND dialog, const SaverSettingsRecord& before) {
    std::string reason;
    if (EndSettingsGroup(&reason))
        return 1;
    SaverSettings = before;
    ShowProfileWriteFailure(dialog, reason);
    return 0;
}
