#include "platform/core/window_driver.h"

namespace {

WindowDriver driver;

} // namespace

void InstallWindowDriver(const WindowDriver& replacement) {
    driver = replacement;
}

LRESULT DriverSendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return driver.sendMessage != nullptr ? driver.sendMessage(window, message, wParam, lParam) : 0;
}
