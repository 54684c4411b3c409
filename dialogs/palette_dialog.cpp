/*
 * Edits three settings for each colour channel. Opening the dialog copies SaverSettings into the
 * fields; OK reads them back, brings the levels into range and writes the entries as one group.
 * This code changes the shared SaverSettings only while it handles OK, so Cancel has nothing to
 * undo. One table ties the controls to their settings, and the loops walk it.
 */
#include "dialogs/palette_dialog.h"

#include "dialogs/centre_over_owner.h"
#include "dialogs/dialog_fields.h"
#include "dialogs/dialog_settings.h"
#include "platform/dialog.h"
#include "platform/help.h"
#include "platform/messages.h"
#include "resources/tresk.h"
#include "settings/profile_store.h"
#include "shared/settings.h"
#include "shared/shell_state.h"


namespace {

// One colour channel: its fields and its settings.
struct ChannelRow {
    int minId, maxId, bandsId;
    int16_t SaverSettingsRecord::*min;
    int16_t SaverSettingsRecord::*max;
    double SaverSettingsRecord::*bands;
};

const ChannelRow Channels[] = {
    {IDC_RED_MIN, IDC_RED_MAX, IDC_RED_BANDS, &SaverSettingsRecord::RedMin,
     &SaverSettingsRecord::RedMax, &SaverSettingsRecord::RedBands},
    {IDC_GREEN_MIN, IDC_GREEN_MAX, IDC_GREEN_BANDS, &SaverSettingsRecord::GreenMin,
     &SaverSettingsRecord::GreenMax, &SaverSettingsRecord::GreenBands},
    {IDC_BLUE_MIN, IDC_BLUE_MAX, IDC_BLUE_BANDS, &SaverSettingsRecord::BlueMin,
     &SaverSettingsRecord::BlueMax, &SaverSettingsRecord::BlueBands},
};

void OpenPalette(HWND dialog) {
    CentreOverOwner(dialog);
    for (const ChannelRow& row : Channels)
        SetFieldInteger(dialog, row.minId, SaverSettings.*row.min);
    for (const ChannelRow& row : Channels)
        SetFieldInteger(dialog, row.maxId, SaverSettings.*row.max);
    for (const ChannelRow& row : Channels)
        SetFieldReal(dialog, row.bandsId, SaverSettings.*row.bands);
}

// The lowest level lies in 0 .. 254 and the highest in lowest + 1 .. 255, so every
// channel has at least two levels to walk between. The nine entries are written at once;
// answers 1 when they are, else the message box has said why and the settings are as
// they were.
BOOL StorePalette(HWND dialog) {
    // Must be taken before the loops below, which edit SaverSettings in place; a later copy could
    // not bring back the old values.
    const SaverSettingsRecord before = SaverSettings;
    for (const ChannelRow& row : Channels) {
        int16_t low = ReadFieldInteger(dialog, row.minId);
        // The limit is 254 to leave room for a highest level above it: a typed 300 is stored as
        // 254, a typed -5 as 0.
        if (low >= 254)
            low = 254;
        if (low <= 0)
            low = 0;
        SaverSettings.*row.min = low;
    }
    for (const ChannelRow& row : Channels) {
        int16_t high = ReadFieldInteger(dialog, row.maxId);
        if (high >= 255)
            high = 255;
        // Uses the lowest level already brought into range, so the loop above must run first. With
        // 254 there, a typed 10 becomes 255; with 100 there, a typed 100 becomes 101 and 180 stays
        // 180.
        const int16_t low = SaverSettings.*row.min;
        SaverSettings.*row.max = high > low + 1 ? high : int16_t(low + 1);
    }
    for (const ChannelRow& row : Channels)
        SaverSettings.*row.bands = ReadFieldReal(dialog, row.bandsId);

    BeginSettingsGroup();
    for (const ChannelRow& row : Channels)
        WriteSetting(row.min);
    for (const ChannelRow& row : Channels)
        WriteSetting(row.max);
    for (const ChannelRow& row : Channels)
        WriteSetting(row.bands);
    return EndDialogSettings(dialog, before);
}

} // namespace

BOOL PALETTEMSGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    (void)lParam;
    switch (message) {
    case WM_INITDIALOG:
        OpenPalette(dialog);
        return 1;
    case WM_COMMAND:
        switch (int(LOWORD(uint32_t(wParam)))) {
        case IDOK:
            if (StorePalette(dialog))
                EndDialog(dialog, 1);
            return 0;
        case IDCANCEL:
            // Ends with 1 just as OK does, so the result does not tell the caller whether anything
            // was stored.
            EndDialog(dialog, 1);
            return 0;
        case IDC_HELP_BUTTON:
            WinHelp(dialog, ShellStrings.HelpFile, HELP_KEY,
                    reinterpret_cast<uintptr_t>("Palette"));
            return 0;
        default:
            return 0;
        }
    default:
        return 0;
    }
}
