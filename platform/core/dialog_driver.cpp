#include "platform/core/dialog_driver.h"

namespace {

DialogDriver driver;

} // namespace

void InstallDialogDriver(const DialogDriver& replacement) {
    driver = replacement;
}

HWND DriverSetFocus(HWND window) {
    return driver.setFocus != nullptr ? driver.setFocus(window) : nullptr;
}

HWND DriverGetFocus() {
    return driver.getFocus != nullptr ? driver.getFocus() : nullptr;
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
