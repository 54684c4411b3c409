/*
 * Renders a window's widget into a pixmap and saves that to a file.
 */
#include "platform/window_picture.h"

#include "platform/qt/qt_platform.h"

#include <QPixmap>
#include <QString>
#include <QWidget>

BOOL SaveWindowPicture(HWND window, const char* path) {
    QWidget* widget = WidgetOf(window);
    if (widget == nullptr || path == nullptr) {
        return 0;
    }
    // The named format makes it PNG whatever the path's extension.
    return widget->grab().save(QString::fromLocal8Bit(path), "PNG") ? 1 : 0;
}
