#include "dialogs/speed_dialog.h"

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

#include <cstdio>

namespace {

// The one range rule of both fields: 1000 or more gives 1000, then `lowest` or less gives
// `lowest`.
int16_t SpeedFieldInRange(int16_t typed, int16_t lowest) {
    // With a lowest of 5, typed 2000 gives 1000, 3 gives 5 and an empty field, read as 0, gives 5.
    if (typed >= 1000)
        typed = 1000;
    if (typed <= lowest)
        typed = lowest;
    return typed;
}

} // namespace

int16_t CyclesOfField(int16_t typed) {
    return SpeedFieldInRange(typed, 1);
}

int16_t IntervalOfField(int16_t typed) {
    return SpeedFieldInRange(typed, 5);
}

namespace {

// The most drawing steps per second that the fields ask for; 1 .. 200000, so it is
// computed in 32 bits.
void UpdateSpeedLabel(HWND dialog) {
    const int32_t cycles = CyclesOfField(ReadFieldInteger(dialog, IDC_CYCLES));
    // The interval is at least 5 after the range rule, so an empty or zero field cannot cause a
    // division by zero.
    const int32_t interval = IntervalOfField(ReadFieldInteger(dialog, IDC_INTERVAL));
    // 50 cycles at an interval of 20 give 50000 / 20 = 2500. The division drops the fraction: 7
    // cycles at 300 give 23.
    const long limit = long((1000 * cycles) / interval);
    char text[64];
    std::snprintf(text, sizeof text, "Speed Limit = %ld cycles/second", limit);
    SetDlgItemText(dialog, IDC_SPEED_LABEL, text);
}

// Both entries at once; answers 1 when they are written, else the message box has said
// why and the settings are as they were.
BOOL StoreSpeed(HWND dialog) {
    const SaverSettingsRecord before = SaverSettings;
    SaverSettings.SpeedGroupSize = CyclesOfField(ReadFieldInteger(dialog, IDC_CYCLES));
    SaverSettings.SpeedInterval = IntervalOfField(ReadFieldInteger(dialog, IDC_INTERVAL));
    BeginSettingsGroup();
    WriteSetting(&SaverSettingsRecord::SpeedInterval);
    WriteSetting(&SaverSettingsRecord::SpeedGroupSize);
    return EndDialogSettings(dialog, before);
}

} // namespace

BOOL SPEEDMSGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    (void)lParam;
    switch (message) {
    case WM_INITDIALOG:
        CentreOverOwner(dialog);
        // Each setting reports a change of its field, which fills the speed label.
        SetFieldInteger(dialog, IDC_CYCLES, SaverSettings.SpeedGroupSize);
        SetFieldInteger(dialog, IDC_INTERVAL, SaverSettings.SpeedInterval);
        return 1;
    case WM_COMMAND:
        switch (int(LOWORD(uint32_t(wParam)))) {
        case IDC_CYCLES:
        case IDC_INTERVAL:
            UpdateSpeedLabel(dialog);
            return 0;
        case IDOK:
            if (StoreSpeed(dialog))
                EndDialog(dialog, 1);
            return 0;
        case IDCANCEL:
            EndDialog(dialog, 1);
            return 0;
        case IDC_HELP_BUTTON:
            WinHelp(dialog, ShellStrings.HelpFile, HELP_KEY,
                    reinterpret_cast<uintptr_t>("Speed Limit"));
            return 0;
        default:
            return 0;
        }
    default:
        return 0;
    }
}
