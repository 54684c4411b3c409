// Another program of the session that tampers with a window it does not own (the
// locker's cover), as any X client may: the X server checks no owner.
//   cover_attack WINDOW ACTION
//     lower     puts it below its siblings
//     move      moves and shrinks it to 50x50 at 400,300
//     border    gives it a border of 40 pixels
//     reparent  takes it into an unmapped window of this program's (kept 3 s)
//     unmap     unmaps it
//     shape     shapes it to a 10x10 square
//     destroy   destroys it
//     redirect  redirects it off the screen, as a compositing manager would that never
//               draws it (kept 10 s, or until the program is ended)
//     unmap_grab, reparent_grab, destroy_grab
//               unmaps, reparents or destroys it, and in the same breath asks for the
//               keyboard and the pointer for itself (held 3 s); prints "grabs K P", 1
//               for each grab had
//     intrude   maps a white window of its own, 300x200 at 100,100, inside it (kept 5 s)
//     intrude_deep  the same inside the first window that lies in it (the drawing's)
//     adopt     maps such a window on the root window and then takes it into the cover
//     parent_unmap, parent_lower, parent_move, parent_shape, parent_destroy
//               unmaps, lowers, moves and shrinks to 50x50 at 400,300, shapes to a 10x10 square
//               or destroys the window that the cover lies in (the composite overlay)
//     beside     maps a white window of its own beside the cover, in the window that it
//               lies in, and raises it again every 5 ms for 3 s
//     send_keys sends it key events of its own (XSendEvent): a key, and then the test's
//               password "secret" and Return, as typed at the prompt
//     kill_grab ends its client (XKillClient) and asks for both grabs in the same breath
//     crowd_kill  opens connections until the X server takes no more, ends its client,
//               takes the place that frees (again, for each new cover), and holds them
//               all 3 s; prints "crowd N, cover gone" once no new cover came, "light N"
//               (the grey pixels at 100,100, 300x200, 2 s on), and "done" once they are
//               closed
// It prints "done" once the X server has done what was asked.

#include <X11/Xlib.h>
#include <X11/extensions/Xcomposite.h>
#include <X11/extensions/shape.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace {

int Ignore(Display*, XErrorEvent*) {
    return 0;
}

// A white window of this program's, 300x200 at 100,100 in `parent`, mapped.
Window White(Display* display, Window parent) {
    const int screen = DefaultScreen(display);
    XSetWindowAttributes attributes{};
    attributes.background_pixel = WhitePixel(display, screen);
    attributes.override_redirect = True;
    const Window window =
        XCreateWindow(display, parent, 100, 100, 300, 200, 0, CopyFromParent, InputOutput,
                      CopyFromParent, CWBackPixel | CWOverrideRedirect, &attributes);
    XMapRaised(display, window);
    // Whatever background the locker gives it, it is painted white again a moment later.
    XSync(display, False);
    ::usleep(200000);
    XSetWindowBackground(display, window, WhitePixel(display, screen));
    XClearWindow(display, window);
    return window;
}

// The children of `window`.
std::vector<Window> Children(Display* display, Window window) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    std::vector<Window> found;
    if (XQueryTree(display, window, &root, &parent, &children, &count) != 0) {
        found.assign(children, children + count);
    }
    if (children != nullptr) {
        XFree(children);
    }
    return found;
}

// The first child of `window`, or `window` where it has none.
Window FirstChild(Display* display, Window window) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    Window first = window;
    if (XQueryTree(display, window, &root, &parent, &children, &count) != 0 && count > 0) {
        first = children[0];
    }
    if (children != nullptr) {
        XFree(children);
    }
    return first;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: cover_attack WINDOW ACTION\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "cover_attack: no display\n");
        return 2;
    }
    XSetErrorHandler(Ignore);
    const Window window = Window(std::strtoul(argv[1], nullptr, 0));
    const char* action = argv[2];
    unsigned hold = 0;
    if (std::strcmp(action, "lower") == 0) {
        XLowerWindow(display, window);
    } else if (std::strcmp(action, "move") == 0) {
        XMoveResizeWindow(display, window, 400, 300, 50, 50);
    } else if (std::strcmp(action, "border") == 0) {
        XSetWindowBorderWidth(display, window, 40);
    } else if (std::strcmp(action, "reparent") == 0) {
        const Window mine =
            XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
        XReparentWindow(display, window, mine, 0, 0);
        hold = 3;
    } else if (std::strcmp(action, "unmap") == 0) {
        XUnmapWindow(display, window);
    } else if (std::strcmp(action, "shape") == 0) {
        XRectangle square{0, 0, 10, 10};
        XShapeCombineRectangles(display, window, ShapeBounding, 0, 0, &square, 1, ShapeSet,
                                Unsorted);
    } else if (std::strcmp(action, "redirect") == 0) {
        XCompositeRedirectWindow(display, window, CompositeRedirectManual);
        hold = 10;
    } else if (std::strcmp(action, "destroy") == 0) {
        XDestroyWindow(display, window);
    } else if (std::strncmp(action, "parent_", 7) == 0) {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        XQueryTree(display, window, &root, &parent, &children, &count);
        XFree(children);
        if (std::strcmp(action, "parent_unmap") == 0) {
            XUnmapWindow(display, parent);
        } else if (std::strcmp(action, "parent_lower") == 0) {
            XLowerWindow(display, parent);
        } else if (std::strcmp(action, "parent_move") == 0) {
            XMoveResizeWindow(display, parent, 400, 300, 50, 50);
        } else if (std::strcmp(action, "parent_shape") == 0) {
            XRectangle square{0, 0, 10, 10};
            XShapeCombineRectangles(display, parent, ShapeBounding, 0, 0, &square, 1, ShapeSet,
                                    Unsorted);
        } else {
            XDestroyWindow(display, parent);
        }
    } else if (std::strcmp(action, "beside") == 0) {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        XQueryTree(display, window, &root, &parent, &children, &count);
        XFree(children);
        const Window mine = White(display, parent);
        std::printf("done\n");
        std::fflush(stdout);
        for (int i = 0; i < 600; ++i) {
            XRaiseWindow(display, mine);
            XSync(display, False);
            ::usleep(5000);
        }
        XCloseDisplay(display);
        return 0;
    } else if (std::strcmp(action, "send_keys") == 0) {
        // A key that brings the prompt up, a moment for it, then the password.
        const char* typed[] = {"a", nullptr, "s", "e", "c", "r", "e", "t", "Return"};
        for (const char* name : typed) {
            if (name == nullptr) {
                XSync(display, False);
                ::usleep(1500000);
                continue;
            }
            for (const bool press : {true, false}) {
                XEvent event{};
                event.xkey.type = press ? KeyPress : KeyRelease;
                event.xkey.display = display;
                event.xkey.window = window;
                event.xkey.root = DefaultRootWindow(display);
                event.xkey.time = CurrentTime;
                event.xkey.same_screen = True;
                event.xkey.keycode = XKeysymToKeycode(display, XStringToKeysym(name));
                XSendEvent(display, window, True, press ? KeyPressMask : KeyReleaseMask, &event);
            }
            XSync(display, False);
            ::usleep(50000);
        }
        // What the prompt does with what it was given.
        ::sleep(1);
    } else if (std::strcmp(action, "crowd_kill") == 0) {
        std::vector<Display*> crowd;
        while (Display* more = XOpenDisplay(nullptr)) {
            crowd.push_back(more);
        }
        // The cover's parent, and what lies in it beside the cover (the locker's window
        // beneath it): any other window there is a new cover, and its client is ended too.
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        XQueryTree(display, window, &root, &parent, &children, &count);
        XFree(children);
        std::vector<Window> known = Children(display, parent);
        Window target = window;
        for (int round = 0; round < 200 && target != 0; ++round) {
            XKillClient(display, target);
            XFlush(display);
            bool got = false;
            for (int tries = 0; tries < 20000 && !got; ++tries) {
                if (Display* more = XOpenDisplay(nullptr)) {
                    crowd.push_back(more);
                    got = true;
                }
            }
            XSync(display, False);
            target = 0;
            for (Window child : Children(display, parent)) {
                if (std::find(known.begin(), known.end(), child) == known.end()) {
                    target = child;
                }
            }
        }
        std::printf("crowd %zu, cover %s\n", crowd.size(), target == 0 ? "gone" : "back");
        std::fflush(stdout);
        // What the screen shows where the witnesses lie, well after the locker lost its
        // cover: the grey (white) pixels there.
        ::sleep(2);
        long light = -1;
        if (XImage* image = XGetImage(display, DefaultRootWindow(display), 100, 100, 300, 200,
                                      AllPlanes, ZPixmap)) {
            light = 0;
            for (int row = 0; row < 200; ++row) {
                for (int column = 0; column < 300; ++column) {
                    const unsigned long pixel = XGetPixel(image, column, row);
                    light += pixel != 0 && (pixel & 0xff) == ((pixel >> 8) & 0xff) &&
                             (pixel & 0xff) == ((pixel >> 16) & 0xff);
                }
            }
            XDestroyImage(image);
        }
        std::printf("light %ld\n", light);
        ::sleep(1);
        for (Display* one : crowd) {
            XCloseDisplay(one);
        }
        XCloseDisplay(display);
        // Only now can any other program (a test's probe) connect again.
        std::printf("done\n");
        return 0;
    } else if (std::strcmp(action, "unmap_grab") == 0 || std::strcmp(action, "kill_grab") == 0 ||
               std::strcmp(action, "reparent_grab") == 0 ||
               std::strcmp(action, "destroy_grab") == 0) {
        const Window root = DefaultRootWindow(display);
        if (action[0] == 'k') {
            XKillClient(display, window);
        } else if (action[0] == 'u') {
            XUnmapWindow(display, window);
        } else if (action[0] == 'r') {
            const Window mine = XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0);
            XReparentWindow(display, window, mine, 0, 0);
        } else {
            XDestroyWindow(display, window);
        }
        // Sent together with the attack: the X server does both before the locker hears.
        const int keyboard =
            XGrabKeyboard(display, root, False, GrabModeAsync, GrabModeAsync, CurrentTime);
        const int pointer = XGrabPointer(display, root, False, ButtonPressMask, GrabModeAsync,
                                         GrabModeAsync, None, None, CurrentTime);
        std::printf("grabs %d %d\n", keyboard == GrabSuccess ? 1 : 0,
                    pointer == GrabSuccess ? 1 : 0);
        hold = 3;
    } else if (std::strcmp(action, "intrude") == 0) {
        White(display, window);
        hold = 5;
    } else if (std::strcmp(action, "intrude_deep") == 0) {
        White(display, FirstChild(display, window));
        hold = 5;
    } else if (std::strcmp(action, "adopt") == 0) {
        const Window mine = White(display, DefaultRootWindow(display));
        XSync(display, False);
        XReparentWindow(display, mine, window, 100, 100);
        XMapRaised(display, mine);
        hold = 5;
    } else {
        std::fprintf(stderr, "cover_attack: no action %s\n", action);
        return 2;
    }
    XSync(display, False);
    std::printf("done\n");
    std::fflush(stdout);
    // A window of this program's is destroyed with its connection, and with it what lies
    // inside: held a while, so that only the locker can bring its cover back.
    ::sleep(hold);
    XCloseDisplay(display);
    return 0;
}
