// The desktop as the X server itself has it.

#include "platform/qt/x11_driver.h"

#include <QGuiApplication>

// After Qt's headers: Xlib's macros (None, Bool, Status) would clash with Qt's names.
#include <X11/Xlib.h>

QSize X11RootWindowSize() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    Display* display = x11 != nullptr ? x11->display() : nullptr;
    XWindowAttributes root;
    if (display != nullptr && XGetWindowAttributes(display, DefaultRootWindow(display), &root)) {
        return QSize(root.width, root.height);
    }
    return QSize();
}
