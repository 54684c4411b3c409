// Another program's window, mapped while the saver runs, that counts the input it gets:
//   input_witness STATUS [override]
// It maps a 300x200 window at 100,100 (with "override", one that bypasses the window
// manager, as a notification does) that asks for keys, buttons and the focus. Once the
// window is viewable, and again whenever a count changes, it writes "WINDOW KEYS BUTTONS"
// to the file STATUS: its window and how many key and button presses it has received.
// SIGUSR1 raises its window to the top again. It ends on SIGTERM. A window manager that
// is still starting may miss the request to map it: the request is made again every
// half second until the window is mapped.

#include <X11/Xlib.h>

#include <poll.h>
#include <signal.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

volatile sig_atomic_t raiseAsked = 0;

void AskRaise(int) {
    raiseAsked = 1;
}

void WriteStatus(const std::string& path, Window window, int keys, int buttons) {
    const std::string temporary = path + ".new";
    if (FILE* file = std::fopen(temporary.c_str(), "w")) {
        std::fprintf(file, "%lu %d %d\n", window, keys, buttons);
        std::fclose(file);
        std::rename(temporary.c_str(), path.c_str());
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: input_witness STATUS [override]\n");
        return 2;
    }
    const std::string status = argv[1];
    const bool override = argc > 2 && std::strcmp(argv[2], "override") == 0;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "input_witness: no display\n");
        return 1;
    }
    struct sigaction action {};
    action.sa_handler = AskRaise;
    sigaction(SIGUSR1, &action, nullptr);
    XSetWindowAttributes attributes{};
    attributes.override_redirect = override ? True : False;
    attributes.background_pixel = WhitePixel(display, DefaultScreen(display));
    attributes.event_mask = KeyPressMask | ButtonPressMask | FocusChangeMask | StructureNotifyMask;
    Window window = XCreateWindow(display, DefaultRootWindow(display), 100, 100, 300, 200, 0,
                                  CopyFromParent, InputOutput, CopyFromParent,
                                  CWOverrideRedirect | CWBackPixel | CWEventMask, &attributes);
    XStoreName(display, window, override ? "witness-override" : "witness");
    XMapRaised(display, window);
    XFlush(display);
    int keys = 0, buttons = 0;
    bool mapped = false;
    int waits = 0;
    for (;;) {
        if (!mapped && ++waits % 10 == 0) {
            XMapRaised(display, window);
            XFlush(display);
        }
        if (raiseAsked != 0) {
            raiseAsked = 0;
            XRaiseWindow(display, window);
            XFlush(display);
        }
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            mapped = mapped || event.type == MapNotify;
            if (event.type == KeyPress || event.type == ButtonPress || event.type == MapNotify) {
                keys += event.type == KeyPress;
                buttons += event.type == ButtonPress;
                WriteStatus(status, window, keys, buttons);
            }
        }
        pollfd fd{ConnectionNumber(display), POLLIN, 0};
        poll(&fd, 1, 50);
    }
}
