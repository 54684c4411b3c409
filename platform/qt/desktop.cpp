// The screens: the primary screen, the virtual desktop that holds every screen, and the
// interface's screen coordinates, whose origin is the primary screen's top-left corner.
//
// Qt places windows in global logical coordinates, whose origin is the desktop's own
// (the root window's corner on X11); the primary screen may lie anywhere in them. The
// interface puts the primary screen at 0,0 instead, so that what the system centres on
// "the screen" (its password prompt among them) lands on the primary screen, and the
// screens left of or above it have negative coordinates.

#include "platform/qt/qt_platform.h"
#include "platform/qt/x11_driver.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSize>

#include <cmath>

namespace {

QPoint ScreenOrigin() {
    return PrimaryScreenGeometry().topLeft();
}

} // namespace

// The screen's size when the windowing system reports none at all (a server whose
// screens are all gone): the smallest display the old desktop ran on.
constexpr int kNoScreenWidth = 640;
constexpr int kNoScreenHeight = 480;

QRect PrimaryScreenGeometry() {
    EnsureApplication();
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->geometry() : QRect(0, 0, kNoScreenWidth, kNoScreenHeight);
}

QRect DesktopGeometry() {
    EnsureApplication();
    QScreen* screen = QGuiApplication::primaryScreen();
    QRect desktop = screen != nullptr ? screen->virtualGeometry() : PrimaryScreenGeometry();
    QSize root = X11RootWindowSize();
    if (!root.isEmpty()) {
        desktop |= QRect(0, 0, int(std::ceil(FromDevice(root.width()))),
                         int(std::ceil(FromDevice(root.height()))));
    }
    return desktop;
}

QPoint GlobalFromScreen(int x, int y) {
    return ScreenOrigin() +
           QPoint(int(std::lround(FromDevice(x))), int(std::lround(FromDevice(y))));
}

QPoint ScreenFromGlobal(const QPoint& global) {
    QPoint p = global - ScreenOrigin();
    return QPoint(ToDevice(p.x()), ToDevice(p.y()));
}
