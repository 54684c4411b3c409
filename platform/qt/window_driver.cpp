// The Qt driver's part in the window manager's work (platform/core/window_driver.h).

#include "platform/core/window_driver.h"

#include "platform/core/window_record.h"
#include "platform/cursor.h"
#include "platform/qt/ansi_text.h"
#include "platform/qt/help_window.h"
#include "platform/qt/qt_platform.h"

#include <QWidget>

namespace {

void ShowTitle(HWND window) {
    WindowRecord* record = FindWindowRecord(window);
    if (QWidget* widget = WidgetOf(window);
        record != nullptr && widget != nullptr && widget->isWindow()) {
        widget->setWindowTitle(FromAnsi(record->title));
    }
}

} // namespace

void InstallQtWindowDriver() {
    WindowDriver driver;
    driver.setCursor = &SetCursor;
    driver.titleChanged = &ShowTitle;
    AddNativeWindows(driver);
    InstallWindowDriver(driver);
    // The help window is one of the driver's windows too.
    InstallQtHelpDriver();
}

namespace {

// The driver is in place from the program's start, before the application is: a window
// made first (which starts the application) is already the driver's to carry out.
[[maybe_unused]] const bool installedAtStart = (InstallQtWindowDriver(), true);

} // namespace
