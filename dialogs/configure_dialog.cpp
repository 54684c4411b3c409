#include "dialogs/configure_dialog.h"

#include "dialogs/dialog_fields.h"
#include "dialogs/dialog_settings.h"
#include "dialogs/palette_dialog.h"
#include "dialogs/speed_dialog.h"
#include "platform/dialog.h"
#include "platform/gdi.h"
#include "platform/help.h"
#include "platform/message_loop.h"
#include "platform/messages.h"
#include "platform/profile.h"
#include "platform/window.h"
#include "resources/tresk.h"
#include "settings/profile_store.h"
#include "shared/settings.h"
#include "shared/shell_state.h"
#include "shared/shell_strings.h"
#include "shell/change_password.h"
#include "shell/profile_failure.h"

#include <string>

// Kept outside the dialog procedure because the flag and the two handles, set while the dialog
// opens, are needed again by later messages.
ConfigureDialogRecord ConfigureDialog;

namespace {

// The three reflection modes and their radio buttons, in the order they are tried.
struct ReflectionRow {
    int id;
    int16_t mode;
};
// A mode outside 0 .. 2 matches no row, so opening the dialog then checks no button.
const ReflectionRow Reflections[] = {
    {IDC_ALL_CLOCKWISE, 0},
    {IDC_SYMMETRIC, 1},
    {IDC_IN_AND_OUT, 2},
};

// The integer and real fields and the settings they show.
struct IntegerFieldRow {
    int id;
    int16_t SaverSettingsRecord::*field;
};
struct RealFieldRow {
    int id;
    double SaverSettingsRecord::*field;
};
const IntegerFieldRow TileFields[] = {
    {IDC_XREPS, &SaverSettingsRecord::XReps},
    {IDC_YREPS, &SaverSettingsRecord::YReps},
};
const RealFieldRow RealFields[] = {
    {IDC_SWIRLINESS, &SaverSettingsRecord::Swirliness},
    {IDC_NUM_SWIRLS, &SaverSettingsRecord::NumSwirls},
};
const IntegerFieldRow BreaksField = {IDC_NUM_BREAKS, &SaverSettingsRecord::NumBreaks};

// The check boxes of flags that are on when not 0, stored as 1 or 0.
const IntegerFieldRow FlagBoxes[] = {
    {IDC_SPLIT_LEFT_RIGHT, &SaverSettingsRecord::SplitLeftRight},
    {IDC_SPLIT_IN_OUT, &SaverSettingsRecord::SplitInOut},
    {IDC_PERSPECTIVE, &SaverSettingsRecord::Perspective},
    {IDC_RANDOMIZE, &SaverSettingsRecord::Randomized},
};

const char InvalidModeText[] = "Please change screen resolution to a 256 color mode.  This "
                               "screen saver only works properly with a 256 color palette.";
const char InvalidModeCaption[] = "Invalid Screen Mode";
const char NoHelpText[] = "Experiment with all the various controls.  Nearly every combination "
                          "looks cool!  If you like it, feel free to send money.  Have Fun!";
const char NoHelpCaption[] = "Quenvale";
const char PriceLabel[] = "($5)";

// The entries of the display's palette, or 0 when it is not palette-based.
int DisplayPaletteSize(HWND dialog) {
    // SIZEPALETTE has a meaning only for a device with RC_PALETTE, so that capability is tested
    // first. A true-colour screen leaves the size at 0, which makes OpenConfiguration show its
    // warning.
    HDC dc = GetDC(dialog);
    int size = 0;
    if ((GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE) != 0)
        size = GetDeviceCaps(dc, SIZEPALETTE);
    ReleaseDC(dialog, dc);
    return size;
}

// Keeps the flag, the check mark and the password button in step. The button's handle must already
// be in ConfigureDialog, and `on` must be 0 or 1, because the button is enabled for exactly 1.
void SetProtection(HWND dialog, int16_t on) {
    ConfigureDialog.PasswordProtected = on;
    SendDlgItemMessage(dialog, IDC_PASSWORD_PROTECTED, BM_SETCHECK, WPARAM(on), 0);
    EnableWindow(ConfigureDialog.SetPasswordButton, on == 1 ? 1 : 0);
}

void OpenConfiguration(HWND dialog) {
    LoadShellStrings();
    ReadAllSettings();
    ConfigureDialog.PasswordProtected = GetPrivateProfileInt(SectionName, ShellStrings.ProtectedKey,
                                                             0, ShellStrings.ProfileFile) != 0
                                            ? 1
                                            : 0;
    SetDlgItemText(dialog, IDC_CONTACT_LINE, ShellStrings.ContactLine);
    const int paletteSize = DisplayPaletteSize(dialog);

    ConfigureDialog.SetPasswordButton = GetDlgItem(dialog, IDC_SET_PASSWORD);
    ConfigureDialog.OkButton = GetDlgItem(dialog, IDOK);
    SetProtection(dialog, ConfigureDialog.PasswordProtected);

    for (const ReflectionRow& row : Reflections) {
        if (SaverSettings.ReflectionMode == row.mode)
            CheckDlgButton(dialog, row.id, 1);
    }
    for (const IntegerFieldRow& row : TileFields)
        SetFieldInteger(dialog, row.id, SaverSettings.*row.field);
    for (const RealFieldRow& row : RealFields)
        SetFieldReal(dialog, row.id, SaverSettings.*row.field);
    SetFieldInteger(dialog, BreaksField.id, SaverSettings.*BreaksField.field);
    for (const IntegerFieldRow& row : FlagBoxes) {
        if (SaverSettings.*row.field != 0)
            CheckDlgButton(dialog, row.id, 1);
    }
    SetDlgItemText(dialog, IDC_PRICE_LABEL, PriceLabel);

    // A profile that cannot be read gave the defaults above; OK will not write over it.
    WarnOfUnreadableProfile(dialog);
    if (paletteSize == 0)
        MessageBox(dialog, InvalidModeText, InvalidModeCaption, MB_ICONEXCLAMATION);
}

// What the dialog edits goes into SaverSettings as typed, without range checks, and
// then to the profile, all of it at once. Answers 1 when it is written; otherwise the
// message box has said why, and the settings are as they were.
BOOL StoreConfiguration(HWND dialog) {
    const SaverSettingsRecord before = SaverSettings;
    ConfigureDialog.PasswordProtected = IsDlgButtonChecked(dialog, IDC_PASSWORD_PROTECTED) ? 1 : 0;
    for (const ReflectionRow& row : Reflections) {
        if (IsDlgButtonChecked(dialog, row.id)) {
            SaverSettings.ReflectionMode = row.mode;
            break;
        }
    }
    for (const IntegerFieldRow& row : TileFields)
        SaverSettings.*row.field = ReadFieldInteger(dialog, row.id);
    for (const RealFieldRow& row : RealFields)
        SaverSettings.*row.field = ReadFieldReal(dialog, row.id);
    SaverSettings.*BreaksField.field = ReadFieldInteger(dialog, BreaksField.id);
    for (const IntegerFieldRow& row : FlagBoxes)
        SaverSettings.*row.field = IsDlgButtonChecked(dialog, row.id) ? 1 : 0;
    BeginSettingsGroup();
    WritePatternSettings();
    WriteInteger(ShellStrings.ProtectedKey, ConfigureDialog.PasswordProtected);
    return EndDialogSettings(dialog, before);
}

// Runs one of the dialogs that this one opens, owned by it; their results are not used.
void RunOwnedDialog(HWND dialog, unsigned templateId, DLGPROC procedure) {
    // Procedure instances cannot fail to be made on this desktop.
    DialogBox(InstanceHandle, WORD(templateId), dialog, procedure);
}

// WinHelp returns 0 when it fails, and the built-in text then stands in for the help file.
void ShowHelpIndex(HWND dialog) {
    if (WinHelp(dialog, ShellStrings.HelpFile, HELP_INDEX, 0) == 0)
        MessageBox(dialog, NoHelpText, NoHelpCaption, MB_ICONINFORMATION);
}

} // namespace

BOOL SCREENSAVERCONFIGUREDIALOG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    (void)lParam;
    switch (message) {
    case WM_INITDIALOG:
        OpenConfiguration(dialog);
        return 1;
    case WM_COMMAND:
        switch (int(LOWORD(uint32_t(wParam)))) {
        case IDOK:
            // A profile that could not be written keeps the dialog open, with what the
            // user typed.
            if (StoreConfiguration(dialog))
                EndDialog(dialog, 1);
            return 1;
        case IDCANCEL:
            EndDialog(dialog, 0);
            return 1;
        case IDC_PASSWORD_PROTECTED:
            SetProtection(dialog, int16_t(1 - ConfigureDialog.PasswordProtected));
            return 0;
        case IDC_SET_PASSWORD:
            OfferPasswordChange(dialog);
            SendMessage(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(ConfigureDialog.OkButton),
                        1);
            return 0;
        case IDC_HELP_BUTTON:
            ShowHelpIndex(dialog);
            return 0;
        case IDC_PALETTE_BUTTON:
            RunOwnedDialog(dialog, IDD_PALETTE, PALETTEMSGPROC);
            return 0;
        case IDC_SPEED_BUTTON:
            RunOwnedDialog(dialog, IDD_SPEED, SPEEDMSGPROC);
            return 0;
        default:
            return 0;
        }
    default:
        return 0;
    }
}
