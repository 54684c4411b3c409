// Holds the clipboard and the primary selection with a text, as a program where the user
// copied or selected it does, and hands the text to whoever asks:
//   selection_owner TEXT
// Prints "owned" once it holds both; ends on SIGTERM or when it loses both. With
// "--owned SELECTION" it only answers whether another program holds that selection (0
// when one does, 1 when none does).

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: selection_owner TEXT\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return 1;
    }
    if (std::strcmp(argv[1], "--owned") == 0) {
        return argc == 3 &&
                       XGetSelectionOwner(display, XInternAtom(display, argv[2], False)) != None
                   ? 0
                   : 1;
    }
    const Window window =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    const Atom targets = XInternAtom(display, "TARGETS", False);
    XSetSelectionOwner(display, XA_PRIMARY, window, CurrentTime);
    XSetSelectionOwner(display, clipboard, window, CurrentTime);
    if (XGetSelectionOwner(display, XA_PRIMARY) != window ||
        XGetSelectionOwner(display, clipboard) != window) {
        return 1;
    }
    std::printf("owned\n");
    std::fflush(stdout);
    int held = 2;
    while (held > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == SelectionClear) {
            --held;
            continue;
        }
        if (event.type != SelectionRequest) {
            continue;
        }
        const XSelectionRequestEvent& request = event.xselectionrequest;
        XSelectionEvent reply{};
        reply.type = SelectionNotify;
        reply.display = display;
        reply.requestor = request.requestor;
        reply.selection = request.selection;
        reply.target = request.target;
        reply.time = request.time;
        reply.property = request.property != None ? request.property : request.target;
        if (request.target == targets) {
            const Atom offered[] = {targets, utf8, XA_STRING};
            XChangeProperty(display, request.requestor, reply.property, XA_ATOM, 32,
                            PropModeReplace, reinterpret_cast<const unsigned char*>(offered), 3);
        } else if (request.target == utf8 || request.target == XA_STRING) {
            XChangeProperty(display, request.requestor, reply.property, request.target, 8,
                            PropModeReplace, reinterpret_cast<const unsigned char*>(argv[1]),
                            int(std::strlen(argv[1])));
        } else {
            reply.property = None;
        }
        XSendEvent(display, request.requestor, False, 0, reinterpret_cast<XEvent*>(&reply));
        XFlush(display);
    }
    return 0;
}
