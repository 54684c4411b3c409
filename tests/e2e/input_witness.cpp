// Another program's window, mapped while the saver runs, that counts the input it gets:
//   input_witness [override]
// It maps a 300x200 window at 100,100 (with "override", one that bypasses the window
// manager, as a notification does), that asks for keys, buttons and the focus, and
// prints "mapped WINDOW" once it is viewable. Then it takes one command a line:
//   raise    raises its window to the top again; answers "raised"
//   report   answers "KEYS BUTTONS", how many key and button presses it has received
// It ends at the end of its input.

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    const bool override = argc > 1 && std::strcmp(argv[1], "override") == 0;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "input_witness: no display\n");
        return 1;
    }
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
    bool announced = false;
    std::string line;
    for (;;) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == KeyPress) {
                ++keys;
            } else if (event.type == ButtonPress) {
                ++buttons;
            } else if (event.type == MapNotify && !announced) {
                announced = true;
                std::printf("mapped %lu\n", window);
                std::fflush(stdout);
            }
        }
        pollfd fds[2] = {{ConnectionNumber(display), POLLIN, 0}, {0, POLLIN, 0}};
        if (poll(fds, 2, 100) < 0) {
            break;
        }
        if ((fds[1].revents & (POLLIN | POLLHUP)) != 0) {
            char c;
            ssize_t n = read(0, &c, 1);
            if (n <= 0) {
                break;
            }
            if (c != '\n') {
                line += c;
                continue;
            }
            if (line == "raise") {
                XRaiseWindow(display, window);
                XSync(display, False);
                std::printf("raised\n");
            } else if (line == "report") {
                XSync(display, False);
                while (XPending(display) > 0) {
                    XEvent event;
                    XNextEvent(display, &event);
                    keys += event.type == KeyPress;
                    buttons += event.type == ButtonPress;
                }
                std::printf("%d %d\n", keys, buttons);
            }
            line.clear();
            std::fflush(stdout);
        }
    }
    XCloseDisplay(display);
    return 0;
}
