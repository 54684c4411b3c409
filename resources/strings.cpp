#include "resources/program_facts.h"
#include "resources/string_table.h"
#include "resources/tresk.h"

#include "plimora_build.h"

const StringResource StringTable[] = {
    {IDS_PROTECTED_KEY, "PWProtected"},
    {IDS_PROFILE_FILE, "control.ini"},
    {IDS_SHARED_SECTION, "ScreenSaver"},
    {IDS_PASSWORD_KEY, "Password"},
    {IDS_MISMATCH_TEXT,
     "The values for New Password and Retype New Password do not match.\n\nTry again."},
    {IDS_CHANGE_CAPTION, "Change Password"},
    {IDS_WRONG_OLD_TEXT, "The value for Old Password is not correct.\n\nCheck your "
                         "screen-saver password, and then try again."},
    {IDS_SECTION_NAME, "ScreenSaver.Tresk"},
    {IDS_HELP_MEMORY_TEXT, "Not enough memory to start Help.\n\nQuit one or more applications "
                           "to increase available memory, and then try again."},
    {IDS_HELP_FILE, kProgramFacts.helpFile},
    // The about area's second line is 172 dialog units wide: with "see " the line of a
    // build for /usr/local no longer fit it at 192 dpi and lost its whole path.
    {IDS_CONTACT_LINE, "Contact: " PLIMORA_DOC_DIR "/README.md"},
};

const int StringTableSize = int(sizeof StringTable / sizeof StringTable[0]);
