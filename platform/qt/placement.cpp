/*
 * Computes window corners and sizes with the window manager's frame counted in. CentredOver and
 * Beside turn Qt rectangles into PixelRect and leave the choice to the overloads that take it,
 * while the frame functions all get their margins from FrameOf and so agree with each other.
 */
#include "platform/qt/placement.h"

#include "platform/core/display_driver.h"
#include "platform/qt/qt_platform.h"

#include <QGuiApplication>
#include <QMargins>
#include <QScreen>
#include <QWidget>

namespace {

PixelRect RectOf(const QRect& r) {
    return PixelRect{r.x(), r.y(), r.width(), r.height()};
}

// The free area (without panels) of the screen that holds the point, or of the
// primary screen when none does.
PixelRect FreeAreaAt(const QPoint& point) {
    QScreen* screen = QGuiApplication::screenAt(point);
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    // primaryScreen() is null too when there is no screen at all, hence the second fallback.
    return RectOf(screen != nullptr ? screen->availableGeometry() : PrimaryScreenGeometry());
}

QMargins FrameMargins(const QWidget* window) {
    QRect frame = window->frameGeometry();
    QRect inside = window->geometry();
    // QRect::right() is x + width - 1, but the one cancels out: a frame from 0 to 107 around an
    // inside from 4 to 103 gives 4 on both sides.
    return QMargins(inside.left() - frame.left(), inside.top() - frame.top(),
                    frame.right() - inside.right(), frame.bottom() - inside.bottom());
}

QMargins FrameOf(const QWidget* window, const QWidget* like) {
    QMargins own = FrameMargins(window);
    const bool frameless =
        (window->windowFlags() & (Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint)) != 0;
    // Margins of zero mean "not framed yet" only for a window that can get a frame; for a
    // frameless one they are the answer.
    return own.isNull() && like != nullptr && !frameless ? FrameMargins(like) : own;
}

} // namespace

QSize FramedSize(const QWidget* window, const QWidget* like) {
    QMargins frame = FrameOf(window, like);
    return window->size().grownBy(frame);
}

QRect FrameRect(const QWidget* window, const QWidget* like) {
    return window->geometry().marginsAdded(FrameOf(window, like));
}

QSize InsideOf(const QWidget* window, const QSize& outer, const QWidget* like) {
    // An outer width of 5 less margins of 4 and 4 would be -3; it becomes 0.
    return outer.shrunkBy(FrameOf(window, like)).expandedTo(QSize(0, 0));
}

void MoveFrameTo(QWidget* window, const QPoint& corner, const QWidget* like) {
    QMargins frame = FrameOf(window, like);
    // setGeometry places the inside, so a corner at 100,100 with margins of 4 left and 24 top puts
    // it at 104,124.
    window->setGeometry(QRect(corner + QPoint(frame.left(), frame.top()), window->size()));
}

QPoint CentredOver(const QRect& over, const QSize& size) {
    // The centre picks the screen, so a rectangle across two screens counts as on the one holding
    // its middle.
    const PixelPoint corner =
        CentredOver(RectOf(over), size.width(), size.height(), FreeAreaAt(over.center()));
    return QPoint(corner.x, corner.y);
}

QPoint Beside(const QRect& window, const QSize& size) {
    const PixelPoint corner =
        Beside(RectOf(window), size.width(), size.height(), FreeAreaAt(window.center()));
    return QPoint(corner.x, corner.y);
}
