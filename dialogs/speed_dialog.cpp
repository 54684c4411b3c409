#include "dialogs/speed_dialog.h"

#include "dialogs/centre_over_owner.h"
#include "dialogs/dialog_fields.h"
#include "pattern/settings.h"
#include "platform/dialog.h"
#include "platform/help.h"
#include "platform/messages.h"
#include "resources/tresk.h"
#include "settings/profile_store.h"
#include "shell/shell_state.h"

#include <cstdio>

int16_t CyclesOfField(int16_t typed) {
    if (typed >= 1000)
        typed = 1000;
    if (typed <= 1)
        typed = 1;
    return typed;
}

int16_t IntervalOfField(int16_t typed) {
    if (typed >= 1000)
        typed = 1000;
    if (typed <= 5)
        typed = 5;
    return typed;
}

namespace {

// The most drawing steps per second that the fields ask for; 1 .. 200000, so it is
// computed in 32 bits.
void UpdateSpeedLabel(HWND dialog) {
    const int32_t cycles = CyclesOfField(ReadFieldInteger(dialog, IDC_CYCLES));
    const int32_t interval = IntervalOfField(ReadFieldInteger(dialog, IDC_INTERVAL));
    const long limit = long((1000 * cycles) / interval);
    char text[64];
    std::snprintf(text, sizeof text, "Speed Limit = %ld cycles/second", limit);
    SetDlgItemText(dialog, IDC_SPEED_LABEL, text);
}

void StoreSpeed(HWND dialog) {
    SaverSettings.SpeedGroupSize = CyclesOfField(ReadFieldInteger(dialog, IDC_CYCLES));
    SaverSettings.SpeedInterval = IntervalOfField(ReadFieldInteger(dialog, IDC_INTERVAL));
    WriteInteger("SpeedInterval", SaverSettings.SpeedInterval);
    WriteInteger("SpeedGroupSize", SaverSettings.SpeedGroupSize);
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
            StoreSpeed(dialog);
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
