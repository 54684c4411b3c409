#include "platform/core/dialog_driver.h"

#include "platform/core/dialog_manager.h"

namespace {

DialogDriver driver;

// The dialog units of the old desktop's system font: 6 pixels a character across, 13
// down.
constexpr DialogUnits kSystemFontUnits{6, 13};

} // namespace

void InstallDialogDriver(const DialogDriver& replacement) {
    driver = replacement;
}

void DriverBeep() {
    if (driver.beep != nullptr) {
        driver.beep();
    }
}

void DriverControlChanged(HWND control, ControlChange change) {
    if (driver.controlChanged != nullptr) {
        driver.controlChanged(control, change);
    }
}

void DriverPrepareModal() {
    if (driver.prepareModal != nullptr) {
        driver.prepareModal();
    }
}

bool DriverDrawsModal() {
    return driver.drawsModal == nullptr || driver.drawsModal();
}

HWND DriverMakeDialog(HWND dialog, const DialogTemplate& dialogTemplate, HWND owner) {
    if (driver.makeDialog != nullptr) {
        return driver.makeDialog(dialog, dialogTemplate, owner);
    }
    HWND firstTabStop = nullptr;
    BuildDialogControls(dialogTemplate, dialog, kSystemFontUnits, &firstTabStop);
    return firstTabStop;
}

void DriverMakeMessageBox(HWND box, const char* text) {
    if (driver.makeMessageBox != nullptr) {
        driver.makeMessageBox(box, text);
    }
}
