/*
 * Shows a notice box owned by the given window and returns once it is dismissed; no setting is
 * touched.
 */
#include "shell/configuration_placeholder.h"

#include "platform/dialog.h"
#include "shell/shell_state.h"

void ShowConfiguration(HINSTANCE instance, HWND owner) {
    (void)instance;
    MessageBox(owner,
               "The settings of Quenvale cannot be changed in this version yet.\n\n"
               "Edit the profile file to change them.",
               ShortName, MB_OK | MB_ICONINFORMATION);
}
