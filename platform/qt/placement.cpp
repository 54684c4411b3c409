#include "platform/qt/placement.h"

#include "platform/qt/qt_platform.h"

#include <QGuiApplication>
#include <QMargins>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace {

// The gap between a window and one opened beside it.
constexpr int kGap = 8;

// The free area (without panels) of the screen that holds the point, or of the
// primary screen when none does.
QRect FreeAreaAt(const QPoint& point) {
    QScreen* screen = QGuiApplication::screenAt(point);
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    return screen != nullptr ? screen->availableGeometry() : PrimaryScreenGeometry();
}

// A corner moved so that the window lies on the area; a window larger than the area
// keeps its top-left corner on it.
QPoint KeptOn(const QRect& area, QPoint corner, const QSize& size) {
    corner.setX(std::max(area.left(), std::min(corner.x(), area.right() + 1 - size.width())));
    corner.setY(std::max(area.top(), std::min(corner.y(), area.bottom() + 1 - size.height())));
    return corner;
}

QMargins FrameMargins(const QWidget* window) {
    QRect frame = window->frameGeometry();
    QRect inside = window->geometry();
    return QMargins(inside.left() - frame.left(), inside.top() - frame.top(),
                    frame.right() - inside.right(), frame.bottom() - inside.bottom());
}

QMargins FrameOf(const QWidget* window, const QWidget* like) {
    QMargins own = FrameMargins(window);
    return own.isNull() && like != nullptr ? FrameMargins(like) : own;
}

} // namespace

QSize FramedSize(const QWidget* window, const QWidget* like) {
    QMargins frame = FrameOf(window, like);
    return window->size().grownBy(frame);
}

void MoveFrameTo(QWidget* window, const QPoint& corner, const QWidget* like) {
    QMargins frame = FrameOf(window, like);
    window->setGeometry(QRect(corner + QPoint(frame.left(), frame.top()), window->size()));
}

QPoint CentredOver(const QRect& over, const QSize& size) {
    QPoint corner(over.left() + (over.width() - size.width()) / 2,
                  over.top() + (over.height() - size.height()) / 2);
    return KeptOn(FreeAreaAt(over.center()), corner, size);
}

QPoint Beside(const QRect& window, const QSize& size) {
    QRect area = FreeAreaAt(window.center());
    QPoint corner;
    if (window.right() + kGap + size.width() <= area.right()) {
        corner = QPoint(window.right() + 1 + kGap, window.top());
    } else if (window.left() - kGap - size.width() >= area.left()) {
        corner = QPoint(window.left() - kGap - size.width(), window.top());
    } else {
        corner = QPoint(area.right() + 1 - size.width(), window.top());
    }
    return KeptOn(area, corner, size);
}
