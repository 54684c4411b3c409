// The Qt driver's part in the window manager's work (platform/core/window_driver.h).

#include "platform/core/window_driver.h"

#include "platform/message_loop.h"
#include "platform/qt/qt_platform.h"

void InstallQtWindowDriver() {
    WindowDriver driver;
    driver.sendMessage = &SendMessage;
    InstallWindowDriver(driver);
}
