// The cursor on QCursor: position in screen coordinates, moves held within the desktop, and
// the blank cursor for "none".

#include "platform/cursor.h"

#include "platform/core/window_system.h"
#include "platform/qt/host_window.h"
#include "platform/qt/qt_platform.h"
#include "platform/qt/wayland_lock.h"

#include <QCursor>
#include <QGuiApplication>

#include <algorithm>

namespace {

HCURSOR current = reinterpret_cast<HCURSOR>(uintptr_t(IDC_ARROW));

Qt::CursorShape ShapeOf(HCURSOR cursor) {
    return cursor == nullptr ? Qt::BlankCursor : Qt::ArrowCursor;
}

} // namespace

void GetCursorPos(POINT* point) {
    if (point == nullptr) {
        return;
    }
    EnsureApplication();
    // Over the surfaces of a compositor's lock only the lock sees the pointer.
    QPoint global;
    if (!LockPointerPosition(&global)) {
        global = QCursor::pos();
    }
    QPoint p = ScreenFromGlobal(global);
    point->x = int16_t(p.x());
    point->y = int16_t(p.y());
}

void SetCursorPos(int x, int y) {
    EnsureApplication();
    // A Wayland client cannot move the pointer (only the compositor does): the pointer
    // stays where it is, and the saver's start leaves out its nudge of the cursor there.
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        return;
    }
    // Held within the desktop, every screen of it, as the pointer itself is.
    QPoint p = GlobalFromScreen(x, y);
    QRect desktop = DesktopGeometry();
    p.setX(std::clamp(p.x(), desktop.left(), desktop.right()));
    p.setY(std::clamp(p.y(), desktop.top(), desktop.bottom()));
    QCursor::setPos(p);
}

void ApplyCursor(QWidget* widget) {
    if (widget != nullptr) {
        widget->setCursor(ShapeOf(current));
    }
    if (auto* host = qobject_cast<HostWindow*>(widget)) {
        host->ShareCursor();
    }
}

HCURSOR SetCursor(HCURSOR cursor) {
    EnsureApplication();
    HCURSOR previous = current;
    current = cursor;
    // The cursor shows over the program's own windows; dialogs keep theirs.
    for (HWND window : WindowsInOrderOfMaking()) {
        if (auto* host = qobject_cast<HostWindow*>(static_cast<QWidget*>(NativeWindowOf(window)))) {
            ApplyCursor(host);
        }
    }
    return previous;
}

HCURSOR LoadCursor(HINSTANCE, int cursor) {
    return reinterpret_cast<HCURSOR>(uintptr_t(cursor > 0 ? cursor : IDC_ARROW));
}
