/*
 * Fills the shell's global text buffers from the string table. One loop walks a table of string
 * numbers, byte offsets and sizes, so a further text needs only a record field and a row. Both
 * loaders take the strings from InstanceHandle, which must be set before they run.
 */
#include "shared/shell_strings.h"

#include "platform/resources.h"
#include "resources/tresk.h"
#include "shared/shell_state.h"

#include <cstddef>

namespace {

// The texts in loading order: string number and the buffer it goes into.
struct ShellStringRow {
    UINT id;
    size_t offset;
    int size;
};

// The size comes from the field itself, so the limit follows the buffer: ProfileFile gives 13, at
// most 12 characters and the terminator.
#define SHELL_STRING(id, field)                                                                    \
    ShellStringRow {                                                                               \
        id, offsetof(ShellStringsRecord, field), int(sizeof(ShellStringsRecord::field))            \
    }

const ShellStringRow ShellStringRows[] = {
    SHELL_STRING(IDS_PROTECTED_KEY, ProtectedKey),
    SHELL_STRING(IDS_PROFILE_FILE, ProfileFile),
    SHELL_STRING(IDS_SHARED_SECTION, SharedSection),
    SHELL_STRING(IDS_PASSWORD_KEY, PasswordKey),
    SHELL_STRING(IDS_MISMATCH_TEXT, MismatchText),
    SHELL_STRING(IDS_CHANGE_CAPTION, ChangeCaption),
    SHELL_STRING(IDS_WRONG_OLD_TEXT, WrongOldText),
    SHELL_STRING(IDS_HELP_FILE, HelpFile),
    SHELL_STRING(IDS_HELP_MEMORY_TEXT, HelpMemoryText),
    SHELL_STRING(IDS_CONTACT_LINE, ContactLine),
};

#undef SHELL_STRING

} // namespace

void LoadShellStrings() {
    // The offsets count bytes, hence the char view of the record.
    char* record = reinterpret_cast<char*>(&ShellStrings);
    for (const ShellStringRow& row : ShellStringRows)
        LoadString(InstanceHandle, row.id, record + row.offset, row.size);
}

void LoadSectionName() {
    LoadString(InstanceHandle, IDS_SECTION_NAME, SectionName, int(sizeof SectionName));
}
