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
// It prints "done" once the X server has done what was asked.

#include <X11/Xlib.h>
#include <X11/extensions/Xcomposite.h>
#include <X11/extensions/shape.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

int Ignore(Display*, XErrorEvent*) {
    return 0;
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
