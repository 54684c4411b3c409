// Preloaded into a module under test: the first time it asks for a window's attributes,
// the window is resized (through a connection of its own, done once the answer is in),
// as the program that owns the window may do at any moment, here at the moment between
// the module's look at the window's size and its asking for the window's events.
//   RESIZE_ON_QUERY="W H"   the new size
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>

extern "C" Status XGetWindowAttributes(Display* display, Window window,
                                       XWindowAttributes* attributes) {
    using Query = Status (*)(Display*, Window, XWindowAttributes*);
    static const auto real = reinterpret_cast<Query>(dlsym(RTLD_NEXT, "XGetWindowAttributes"));
    static bool resized = false;
    const Status status = real(display, window, attributes);
    int width = 0, height = 0;
    const char* size = std::getenv("RESIZE_ON_QUERY");
    if (!resized && status != 0 && size != nullptr &&
        std::sscanf(size, "%d %d", &width, &height) == 2 && width > 0 && height > 0) {
        resized = true;
        if (Display* own = XOpenDisplay(nullptr)) {
            XResizeWindow(own, window, unsigned(width), unsigned(height));
            XSync(own, False);
            XCloseDisplay(own);
        }
    }
    return status;
}
