// Resource numbers of the program: string table entries, templates, icons and controls.
// A plain list of constants, shared by the resource tables and the code that asks for
// them.
#pragma once

// String table.
constexpr unsigned IDS_PROTECTED_KEY = 1000;
constexpr unsigned IDS_PROFILE_FILE = 1001;
constexpr unsigned IDS_SHARED_SECTION = 1002;
constexpr unsigned IDS_PASSWORD_KEY = 1003;
constexpr unsigned IDS_MISMATCH_TEXT = 1004;
constexpr unsigned IDS_CHANGE_CAPTION = 1005;
constexpr unsigned IDS_WRONG_OLD_TEXT = 1006;
constexpr unsigned IDS_SECTION_NAME = 1007;
constexpr unsigned IDS_HELP_MEMORY_TEXT = 1008;
constexpr unsigned IDS_HELP_FILE = 1009;
constexpr unsigned IDS_CONTACT_LINE = 777;
