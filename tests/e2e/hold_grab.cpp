// Holds the keyboard and pointer grabs the way another program (an open menu, a window
// manager's key binding) can while the saver starts:
//   hold_grab
//   hold_grab probe
// With "probe" it only tries to grab both, prints "KEYBOARD POINTER" (each 0 when it was
// taken, 1 when another program holds it) and ends. Otherwise it grabs both, prints
// "grabbed", then takes one command a line on its input:
//   release   gives both grabs up; answers "released"
//   try       tries to grab both again; answers "KEYBOARD POINTER", each the status of
//             the grab (0 when it was taken, 1 when another program holds it)
// It ends at the end of its input.

#include <X11/Xlib.h>

#include <cstdio>
#include <cstring>

namespace {

void Grab(Display* display, int* keyboard, int* pointer) {
    Window root = DefaultRootWindow(display);
    *keyboard = XGrabKeyboard(display, root, False, GrabModeAsync, GrabModeAsync, CurrentTime);
    *pointer = XGrabPointer(display, root, False, PointerMotionMask | ButtonPressMask,
                            GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
}

} // namespace

int main(int argc, char** argv) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "hold_grab: no display\n");
        return 1;
    }
    int keyboard = 0;
    int pointer = 0;
    Grab(display, &keyboard, &pointer);
    if (argc > 1 && std::strcmp(argv[1], "probe") == 0) {
        std::printf("%d %d\n", keyboard, pointer);
        XCloseDisplay(display); // gives up whatever it took
        return 0;
    }
    if (keyboard != GrabSuccess || pointer != GrabSuccess) {
        std::fprintf(stderr, "hold_grab: the grabs were not taken (%d %d)\n", keyboard, pointer);
        return 1;
    }
    std::printf("grabbed\n");
    std::fflush(stdout);
    char line[64];
    while (std::fgets(line, sizeof line, stdin) != nullptr) {
        if (std::strncmp(line, "release", 7) == 0) {
            XUngrabKeyboard(display, CurrentTime);
            XUngrabPointer(display, CurrentTime);
            XSync(display, False);
            std::printf("released\n");
        } else if (std::strncmp(line, "try", 3) == 0) {
            Grab(display, &keyboard, &pointer);
            std::printf("%d %d\n", keyboard, pointer);
        }
        std::fflush(stdout);
    }
    XCloseDisplay(display);
    return 0;
}
