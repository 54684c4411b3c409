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

// Dialog templates.
constexpr unsigned IDD_CHANGEPASSWORD = 2000;
constexpr unsigned IDD_CONFIGURE = 2003;
constexpr unsigned IDD_PALETTE = 102;
constexpr unsigned IDD_SPEED = 103;

// Password prompt (template 2001) and wrong-password notice (template 2002).
constexpr unsigned IDD_GETPASSWORD = 2001;
constexpr unsigned IDD_INVALIDPASSWORD = 2002;
constexpr int IDC_PASSWORDLABEL = 103;
constexpr int IDC_PASSWORD = 107;
constexpr int IDC_DIALOGICON = 108;

// Shared by the configuration, palette and spinning-rate dialogs: the "?" button.
constexpr int IDC_HELP_BUTTON = 1007;

// Change-password dialog (template 2000).
constexpr int IDC_OLD_LABEL = 100;
constexpr int IDC_NEW_LABEL = 101;
constexpr int IDC_RETYPE_LABEL = 102;
constexpr int IDC_OLD_PASSWORD = 104;
constexpr int IDC_NEW_PASSWORD = 105;
constexpr int IDC_RETYPE_PASSWORD = 106;
constexpr int IDC_PASSWORD_HELP = 109;

// Configuration dialog (template 2003).
constexpr int IDC_ALL_CLOCKWISE = 1024;
constexpr int IDC_SYMMETRIC = 1025;
constexpr int IDC_IN_AND_OUT = 1030;
constexpr int IDC_XREPS = 1026;
constexpr int IDC_YREPS = 1027;
constexpr int IDC_SWIRLINESS = 1028;
constexpr int IDC_NUM_SWIRLS = 1029;
constexpr int IDC_NUM_BREAKS = 1034;
constexpr int IDC_SPLIT_IN_OUT = 1032;
constexpr int IDC_SPLIT_LEFT_RIGHT = 1033;
constexpr int IDC_PERSPECTIVE = 1035;
constexpr int IDC_PASSWORD_PROTECTED = 108;
constexpr int IDC_SET_PASSWORD = 109;
constexpr int IDC_PALETTE_BUTTON = 1021;
constexpr int IDC_SPEED_BUTTON = 1022;
constexpr int IDC_RANDOMIZE = 1031;
constexpr int IDC_ABOUT_OUTER = 2042;
constexpr int IDC_ABOUT_INNER = 2040;
constexpr int IDC_NOTICE_LINE = 2041;
constexpr int IDC_CONTACT_LINE = 2043;
constexpr int IDC_PRICE_LABEL = 1011;

// Palette dialog (template 102).
constexpr int IDC_RED_MIN = 1014;
constexpr int IDC_GREEN_MIN = 1015;
constexpr int IDC_BLUE_MIN = 1016;
constexpr int IDC_RED_MAX = 1017;
constexpr int IDC_GREEN_MAX = 1018;
constexpr int IDC_BLUE_MAX = 1019;
constexpr int IDC_RED_BANDS = 1020;
constexpr int IDC_GREEN_BANDS = 1021;
constexpr int IDC_BLUE_BANDS = 1022;

// Spinning-rate dialog (template 103).
constexpr int IDC_CYCLES = 1014;
constexpr int IDC_INTERVAL = 1015;
constexpr int IDC_SPEED_LABEL = 1023;
