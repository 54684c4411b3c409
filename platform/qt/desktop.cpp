// The screens: the primary screen, the virtual desktop that holds every screen, and the
// interface's screen coordinates, whose origin is the primary screen's top-left corner.
//
// Qt places windows in global logical coordinates, whose origin is the desktop's own
// (the root window's corner on X11); the primary screen may lie anywhere in them. The
// interface puts the primary screen at 0,0 instead, so that what the system centres on
// "the screen" (its password prompt among them) lands on the primary screen, and the
// screens left of or above it have negative coordinates.

#include "platform/qt/qt_platform.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSize>

#include <cmath>

#ifdef PLIMORA_HAVE_X11
// After Qt's headers: Xlib's macros (None, Bool, Status) would clash with Qt's names.
#include <X11/Xlib.h>
#endif

namespace {

// The size of the X server's root window in pixels, or an empty size when the
// application does not run on an X server. Monitors joined by Xinerama rather than
// RandR show Qt only the first of them, while the root window spans them all; it is
// read at each call, so that a changed desktop is seen.
QSize RootWindowSize() {
#ifdef PLIMORA_HAVE_X11
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    Display* display = x11 != nullptr ? x11->display() : nullptr;
    XWindowAttributes root;
    if (display != nullptr && XGetWindowAttributes(display, DefaultRootWindow(display), &root)) {
        return QSize(root.width, root.height);
    }
#endif
    return QSize();
}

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
    QSize root = RootWindowSize();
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
