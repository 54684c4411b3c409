#include "shell/password_gate.h"

#include "platform/dialog.h"
#include "platform/profile.h"
#include "platform/window.h"
#include "resources/tresk.h"
#include "shared/shell_state.h"
#include "shell/password_dialogs.h"

WORD ReadProtectionFlag() {
    return GetPrivateProfileInt(SectionName, ShellStrings.ProtectedKey, 0,
                                ShellStrings.ProfileFile);
}

WORD PasswordGate(HWND window) {
    if (ReadProtectionFlag() == 0)
        return 1;
    // Procedure instances are not needed on this desktop: the procedure is passed as it
    // is, so there is no instance to make or free.
    HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowWord(window, GWW_HINSTANCE));
    const int result = DialogBox(instance, IDD_GETPASSWORD, window, DLGGETPASSWORD);
    // A prompt that could not be made (-1) lets the saver go on.
    return result == 1 ? 1 : 0;
}
