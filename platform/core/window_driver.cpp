#include "platform/core/window_driver.h"

namespace {

WindowDriver driver;

} // namespace

void InstallWindowDriver(const WindowDriver& replacement) {
    driver = replacement;
}

BOOL DriverDestroyWindow(HWND window) {
    return driver.destroyWindow != nullptr ? driver.destroyWindow(window) : 0;
}

HCURSOR DriverSetCursor(HCURSOR cursor) {
    return driver.setCursor != nullptr ? driver.setCursor(cursor) : nullptr;
}

void DriverTitleChanged(HWND window) {
    if (driver.titleChanged != nullptr) {
        driver.titleChanged(window);
    }
}
