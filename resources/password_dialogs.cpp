// Templates 2001 (the password prompt) and 2002 (the wrong-password notice).

#include "resources/tresk.h"

#include "platform/dialog_template.h"
#include "platform/window.h"

#include <iterator>

namespace {

// The system menu gives the caption its close box, which needs WS_CAPTION as well.
constexpr DWORD kDialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
constexpr DWORD kLabel = SS_LEFT | WS_GROUP;
// ES_PASSWORD shows a mask character in place of each one typed.
constexpr DWORD kPasswordField = ES_PASSWORD | WS_BORDER | WS_TABSTOP;
constexpr DWORD kButton = BS_PUSHBUTTON | WS_TABSTOP;
// Enter presses this button while the focus is in the password field.
constexpr DWORD kDefaultButton = BS_DEFPUSHBUTTON | WS_TABSTOP;

// Short names for the control tables below, which would otherwise repeat the enum's name in each
// row.
constexpr ControlClass Static = ControlClass::Static;
constexpr ControlClass Edit = ControlClass::Edit;
constexpr ControlClass Button = ControlClass::Button;

// kind, style, text, id, x, y, cx, cy
constexpr DialogControl kPromptControls[] = {
    {Static, kLabel,
     "Quenvale is password protected.  You must type in the screen saver password to turn it off.",
     -1, 31, 3, 140, 40},
    {Static, kLabel, "Password:", IDC_PASSWORDLABEL, 31, 45, 40, 14},
    {Edit, kPasswordField, nullptr, IDC_PASSWORD, 71, 45, 80, 14},
    {Button, kDefaultButton, "OK", 1, 31, 66, 40, 14},
    {Button, kButton, "Cancel", 2, 111, 66, 40, 14},
    {Static, SS_ICON, nullptr, IDC_DIALOGICON, 3, 3, 18, 20},
};

// The icon takes its own size (0 x 0 here).
constexpr DialogControl kNoticeControls[] = {
    {Static, SS_ICON, nullptr, IDC_DIALOGICON, 3, 3, 0, 0},
    {Static, kLabel, "Incorrect password;\n\nCheck your screen saver password and try again.", -1,
     40, 3, 130, 40},
    {Button, kDefaultButton, "OK", 1, 70, 50, 40, 14},
};

} // namespace

// A const at namespace scope is private to its file by default; extern makes it visible to
// dialog_templates.cpp, which refers to it by name.
extern const DialogTemplate kGetPasswordTemplate = {
    IDD_GETPASSWORD,
    kDialogStyle,
    "<name of screensaver>",
    "MS Sans Serif",
    8,
    250,
    175,
    170,
    96,
    kPromptControls,
    std::size(kPromptControls),
};

// The controls fit the 174 x 79 area: the text ends at 40 + 130 = 170 across, the button at 50 +
// 14 = 64 down.
extern const DialogTemplate kInvalidPasswordTemplate = {
    IDD_INVALIDPASSWORD,
    kDialogStyle,
    "<name of screen saver>",
    "MS Sans Serif",
    8,
    8,
    16,
    174,
    79,
    kNoticeControls,
    std::size(kNoticeControls),
};
