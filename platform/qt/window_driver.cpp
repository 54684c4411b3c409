// The Qt driver's part in the window manager's work (platform/core/window_driver.h).

#include "platform/core/window_driver.h"

#include "platform/core/window_record.h"
#include "platform/cursor.h"
#include "platform/qt/ansi_text.h"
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
    driver.destroyWindow = &DestroyWindow;
    driver.setCursor = &SetCursor;
    driver.titleChanged = &ShowTitle;
    InstallWindowDriver(driver);
}
