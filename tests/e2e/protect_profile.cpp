// Writes a profile with password protection on and the given password stored, as the
// configuration would: protect_profile FILE PASSWORD.

#include "platform/profile.h"
#include "platform/resource_tables.h"
#include "resources/resource_tables.h"
#include "shared/shell_state.h"
#include "shared/shell_strings.h"
#include "shell/password.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: protect_profile FILE PASSWORD\n");
        return 2;
    }
    SetProgramResources(ResourceTables());
    SetProfileFileOverride(argv[1]);
    LoadSectionName();
    LoadShellStrings();
    if (!WritePrivateProfileString(SectionName, ShellStrings.ProtectedKey, "1",
                                   ShellStrings.ProfileFile) ||
        !StorePassword(argv[2]))
        return 1;
    return 0;
}
