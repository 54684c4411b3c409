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
