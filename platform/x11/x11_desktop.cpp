// The desktop as the X server itself has it.

#include "platform/x11/x11_driver.h"

#include <X11/Xlib.h>

bool X11RootSize(void* connection, int* width, int* height) {
    auto* display = static_cast<Display*>(connection);
    XWindowAttributes root;
    if (display != nullptr && XGetWindowAttributes(display, DefaultRootWindow(display), &root)) {
        *width = root.width;
        *height = root.height;
        return true;
    }
    return false;
}
