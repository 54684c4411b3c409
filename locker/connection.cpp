#include "locker/connection.h"

namespace {

// Xlib's default prints a line and the exit handler ends the process: here the connection
// is only marked lost.
int QuietIOError(Display*) {
    return 0;
}

void Lost(Display*, void* lost) {
    *static_cast<bool*>(lost) = true;
}

} // namespace

Display* OpenConnection(bool* lost) {
    XSetIOErrorHandler(QuietIOError);
    *lost = false;
    Display* display = XOpenDisplay(nullptr);
    if (display != nullptr) {
        XSetIOErrorExitHandler(display, Lost, lost);
    }
    return display;
}

void RootSize(Display* display, Window root, unsigned* width, unsigned* height) {
    Window ignored = 0;
    int x = 0, y = 0;
    unsigned border = 0, depth = 0;
    if (XGetGeometry(display, root, &ignored, &x, &y, width, height, &border, &depth) == 0) {
        *width = *height = 1u << 15; // larger than any screen: still all of it
    }
}

Window MakeBlackWindow(Display* display, int screen, Window parent, long events, Cursor cursor) {
    XSetWindowAttributes attributes{};
    attributes.background_pixel = BlackPixel(display, screen);
    attributes.override_redirect = True;
    attributes.event_mask = events;
    attributes.cursor = cursor;
    unsigned width = 0, height = 0;
    RootSize(display, RootWindow(display, screen), &width, &height);
    return XCreateWindow(display, parent, 0, 0, width, height, 0, CopyFromParent, InputOutput,
                         CopyFromParent, CWBackPixel | CWOverrideRedirect | CWEventMask | CWCursor,
                         &attributes);
}
