#include "shell/password_gate.h"

#include "platform/profile.h"
#include "shell/shell_state.h"

WORD ReadProtectionFlag() {
    return GetPrivateProfileInt(SectionName, ShellStrings.ProtectedKey, 0,
                                ShellStrings.ProfileFile);
}
