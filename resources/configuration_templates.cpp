/*
 * Describes four dialogs as constant data: each is an array of control rows plus a template that
 * points at the array and carries its length. A row gives class, style, text, number, then x, y,
 * width and height in dialog units. Row order matters as well as position, because Win32 dialogs
 * take tab order and groups from it. Control numbers need to be unique only within one dialog:
 * 1021 is the palette button in one and the green bands field in another.
 */
#include "resources/configuration_templates.h"

#include "platform/window.h"
#include "resources/tresk.h"

#include "plimora_build.h"

namespace {

// Short names for the scoped enumerators, so that a row can open with the bare class.
constexpr ControlClass Button = ControlClass::Button;
constexpr ControlClass Edit = ControlClass::Edit;
constexpr ControlClass Static = ControlClass::Static;

// DS_SETFONT goes with the font name and size in each template. Dialog units are measured from
// that font, so changing it rescales every position and size.
constexpr DWORD DialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;

// Kinds as the templates use them.
constexpr DWORD PushButton = BS_PUSHBUTTON | WS_TABSTOP;
// Enter presses this button, so each dialog has exactly one, its OK.
constexpr DWORD DefaultButton = BS_DEFPUSHBUTTON | WS_TABSTOP;
constexpr DWORD GroupBox = BS_GROUPBOX;
// Carries no WS_GROUP: the first radio button of a set must add it, and the set then runs until
// the next control that has the flag.
constexpr DWORD AutoRadio = BS_AUTORADIOBUTTON;
constexpr DWORD AutoCheck = BS_AUTOCHECKBOX | WS_TABSTOP;
// ES_AUTOHSCROLL lets an entry grow longer than its narrow box; without it typing stops at the
// right edge.
constexpr DWORD Field = ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
constexpr DWORD PasswordField = Field | ES_PASSWORD;
// A text label starts a group, so that it ends the radio group before it.
constexpr DWORD LeftText = SS_LEFT | WS_GROUP;
constexpr DWORD RightText = SS_RIGHT | WS_GROUP;
constexpr DWORD CentredText = SS_CENTER | WS_GROUP;

// Each label comes directly before its field, because a label cannot take the focus and its
// underlined letter passes it to the next control that can. Numbers 1 and 2 are the standard OK
// and Cancel.
const DialogControl ChangePasswordControls[] = {
    {Static, LeftText, "&Old Password:", IDC_OLD_LABEL, 4, 3, 80, 14},
    {Edit, PasswordField, nullptr, IDC_OLD_PASSWORD, 84, 3, 80, 14},
    {Static, LeftText, "&New Password:", IDC_NEW_LABEL, 4, 21, 80, 14},
    {Edit, PasswordField, nullptr, IDC_NEW_PASSWORD, 84, 21, 80, 14},
    {Static, LeftText, "&Retype New Password:", IDC_RETYPE_LABEL, 4, 39, 80, 14},
    {Edit, PasswordField, nullptr, IDC_RETYPE_PASSWORD, 84, 39, 80, 14},
    {Button, DefaultButton, "OK", 1, 4, 59, 40, 14},
    {Button, PushButton, "&Help", IDC_PASSWORD_HELP, 64, 59, 40, 14},
    {Button, PushButton, "Cancel", 2, 124, 59, 40, 14},
};

// The three radio buttons form one group, opened by WS_GROUP on the first and closed by the
// "Horizontal" label; the group box between them has no such flag. "Splits per Circle" stands to
// the right of its field but is listed before it, so that its letter leads there. The inner about
// rectangle leaves 3 units on each side of the outer one (182 - 6 = 176, 25 - 6 = 19). SS_NOPREFIX
// keeps an ampersand in the about texts literal.
const DialogControl ConfigureControls[] = {
    {Button, GroupBox, "&Configuration", -1, 3, 6, 85, 47},
    {Button, AutoRadio | WS_GROUP, "&All Clockwise", IDC_ALL_CLOCKWISE, 11, 18, 54, 10},
    {Button, AutoRadio, "&Symmetric", IDC_SYMMETRIC, 11, 29, 44, 10},
    {Button, AutoRadio, "In and &Out", IDC_IN_AND_OUT, 11, 40, 46, 10},
    {Button, GroupBox, "&Number of Swirls", -1, 97, 6, 89, 43},
    {Static, LeftText, "&Horizontal", -1, 104, 19, 34, 8},
    {Edit, Field, nullptr, IDC_XREPS, 103, 31, 32, 12},
    {Static, RightText, "&Vertical", -1, 149, 19, 26, 8},
    {Edit, Field, nullptr, IDC_YREPS, 149, 31, 32, 12},
    {Button, GroupBox, "Segmentat&ion", -1, 4, 55, 84, 53},
    {Button, AutoCheck, "Sp&lit In/Out", IDC_SPLIT_IN_OUT, 11, 66, 49, 10},
    {Button, AutoCheck, "Split L&eft/Right", IDC_SPLIT_LEFT_RIGHT, 11, 77, 61, 10},
    {Static, LeftText, "Spli&ts per Circle", -1, 29, 91, 52, 8},
    {Edit, Field, nullptr, IDC_NUM_BREAKS, 10, 89, 16, 12},
    {Button, GroupBox, "S&wirl Characteristics", -1, 96, 55, 89, 53},
    {Static, LeftText, "S&wirliness", -1, 109, 69, 34, 8},
    {Edit, Field, nullptr, IDC_SWIRLINESS, 147, 67, 27, 12},
    {Static, LeftText, "Swirl Spi&kes", -1, 102, 83, 41, 8},
    {Edit, Field, nullptr, IDC_NUM_SWIRLS, 147, 82, 27, 12},
    {Button, AutoCheck, "Using Perspective", IDC_PERSPECTIVE, 102, 94, 70, 10},
    {Button, AutoCheck, "&Password Protected", IDC_PASSWORD_PROTECTED, 10, 124, 78, 10},
    {Button, PushButton, "&Set Password...", IDC_SET_PASSWORD, 104, 120, 77, 14},
    {Button, PushButton, "Palette...", IDC_PALETTE_BUTTON, 4, 144, 49, 14},
    {Button, PushButton, "Spinning Rate...", IDC_SPEED_BUTTON, 59, 144, 62, 14},
    {Button, AutoCheck, "&Randomize", IDC_RANDOMIZE, 139, 149, 47, 10},
    {Button, DefaultButton | WS_GROUP, "OK", 1, 3, 193, 85, 16},
    {Button, PushButton, "Cancel", 2, 91, 193, 41, 16},
    {Button, PushButton, "?", IDC_HELP_BUTTON, 172, 193, 15, 16},
    {Button, GroupBox | WS_GROUP, "Password Options", -1, 4, 111, 182, 29},
    {Static, SS_GRAYRECT, nullptr, IDC_ABOUT_OUTER, 4, 163, 182, 25},
    {Static, SS_WHITERECT, nullptr, IDC_ABOUT_INNER, 7, 166, 176, 19},
    {Static, LeftText | SS_NOPREFIX, "Plimora " PLIMORA_VERSION ", spirals in a turning palette",
     IDC_NOTICE_LINE, 8, 167, 147, 8},
    {Static, LeftText | SS_NOPREFIX, "---", IDC_CONTACT_LINE, 9, 175, 172, 8},
    {Static, RightText | SS_NOPREFIX, nullptr, IDC_PRICE_LABEL, 159, 167, 22, 8},
};

// The fields form a grid of three columns, 16 units from row to row, listed column by column.
// Their numbers run the same way from 1014: the highest green, column 1 and row 1 counted from 0,
// is 1014 + 3 + 1 = 1018.
const DialogControl PaletteControls[] = {
    {Button, DefaultButton, "OK", 1, 3, 75, 52, 14},
    {Button, PushButton, "Cancel", 2, 57, 75, 37, 14},
    {Button, GroupBox, "Lowest", -1, 37, 3, 35, 65},
    {Static, RightText, "RED", -1, 4, 22, 30, 7},
    {Static, RightText, "GREEN", -1, 4, 38, 30, 7},
    {Static, RightText, "BLUE", -1, 4, 54, 30, 7},
    {Button, GroupBox, "Highest", -1, 75, 3, 36, 65},
    {Edit, Field, nullptr, IDC_RED_MIN, 40, 19, 29, 12},
    {Edit, Field, nullptr, IDC_GREEN_MIN, 40, 35, 29, 12},
    {Edit, Field, nullptr, IDC_BLUE_MIN, 40, 51, 29, 12},
    {Edit, Field, nullptr, IDC_RED_MAX, 78, 19, 29, 12},
    {Edit, Field, nullptr, IDC_GREEN_MAX, 78, 35, 29, 12},
    {Edit, Field, nullptr, IDC_BLUE_MAX, 78, 51, 29, 12},
    {Button, PushButton, "?", IDC_HELP_BUTTON, 136, 75, 15, 14},
    {Button, GroupBox, "Bands", -1, 114, 3, 36, 65},
    {Edit, Field, nullptr, IDC_RED_BANDS, 117, 19, 29, 12},
    {Edit, Field, nullptr, IDC_GREEN_BANDS, 117, 35, 29, 12},
    {Edit, Field, nullptr, IDC_BLUE_BANDS, 117, 51, 29, 12},
};

// The black frame surrounds the rate label with 5 units on every side, so the two must be moved or
// resized together. The label's text holds a %d, the place of a number.
const DialogControl SpeedControls[] = {
    {Button, DefaultButton, "OK", 1, 2, 100, 78, 14},
    {Button, PushButton, "Cancel", 2, 84, 100, 50, 14},
    {Static, LeftText, "Adjust the spinning rate of the spirals for great effects!", -1, 2, 4, 164,
     32},
    {Button, PushButton, "?", IDC_HELP_BUTTON, 151, 100, 15, 14},
    {Static, RightText, "Cycles per Interval:", -1, 5, 38, 86, 8},
    {Edit, Field, nullptr, IDC_CYCLES, 93, 36, 22, 12},
    {Static, LeftText, "cycles", -1, 119, 38, 22, 8},
    {Static, RightText, "Update Interval:", -1, 8, 55, 83, 8},
    {Edit, Field, nullptr, IDC_INTERVAL, 93, 53, 22, 12},
    {Static, LeftText, "ms", -1, 119, 55, 10, 8},
    {Static, SS_BLACKFRAME, nullptr, -1, 3, 77, 162, 18},
    {Static, CentredText | SS_NOPREFIX, "%d sets of lines will be drawn per second",
     IDC_SPEED_LABEL, 8, 82, 152, 8},
};

// Takes the array by reference, so N is deduced from the rows and follows when one is added; a
// plain pointer would not compile here.
template <size_t N>
constexpr size_t CountOf(const DialogControl (&)[N]) {
    return N;
}

} // namespace

// The only one of the four without WS_VISIBLE in its style.
const DialogTemplate kChangePasswordTemplate = {IDD_CHANGEPASSWORD,
                                                DialogStyle,
                                                "Change Password",
                                                "MS Sans Serif",
                                                8,
                                                8,
                                                16,
                                                174,
                                                79,
                                                ChangePasswordControls,
                                                CountOf(ChangePasswordControls)};

const DialogTemplate kConfigureTemplate = {
    IDD_CONFIGURE,     DialogStyle | WS_VISIBLE,  "Plimora", "Helv", 8, 62, 44, 190, 212,
    ConfigureControls, CountOf(ConfigureControls)};

const DialogTemplate kPaletteTemplate = {
    IDD_PALETTE, DialogStyle | WS_VISIBLE, "Custom Color Palette",  "MS Sans Serif", 8, 0, 0, 154,
    92,          PaletteControls,          CountOf(PaletteControls)};

const DialogTemplate kSpeedTemplate = {
    IDD_SPEED,     DialogStyle | WS_VISIBLE, "Spinning Rate", "MS Sans Serif", 8, 0, 0, 169, 118,
    SpeedControls, CountOf(SpeedControls)};
