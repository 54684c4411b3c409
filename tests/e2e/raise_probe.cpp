// Another program that raises a window of its own over the saver again and again, as a
// notification that insists would, and measures how long each time the window stays on
// top: raise_probe TIMES
// It maps a 200x100 window at 50,50 that bypasses the window manager, then TIMES times,
// 50 ms apart: raises it, and looks every half millisecond until another window is above
// it (for at most a second). It prints "MEDIAN MOST UNCOVERED": the median and the
// longest time on top in milliseconds, and how many times it was still on top after the
// second. It exits with 1 when the display cannot be opened.

#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Whether `window` is the topmost viewable child of the root window.
bool OnTop(Display* display, Window window) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0) {
        return false;
    }
    bool top = false;
    for (unsigned int i = count; i-- > 0;) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, children[i], &attributes) != 0 &&
            attributes.map_state == IsViewable) {
            top = children[i] == window;
            break;
        }
    }
    if (children != nullptr) {
        XFree(children);
    }
    return top;
}

} // namespace

int main(int argc, char** argv) {
    const int times = argc > 1 ? std::atoi(argv[1]) : 0;
    if (times <= 0) {
        std::fprintf(stderr, "usage: raise_probe TIMES\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "raise_probe: no display\n");
        return 1;
    }
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = WhitePixel(display, DefaultScreen(display));
    Window window =
        XCreateWindow(display, DefaultRootWindow(display), 50, 50, 200, 100, 0, CopyFromParent,
                      InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
    XMapRaised(display, window);
    XSync(display, False);

    std::vector<double> onTop;
    int uncovered = 0;
    for (int i = 0; i < times; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        XRaiseWindow(display, window);
        XSync(display, False);
        const Clock::time_point raised = Clock::now();
        bool covered = false;
        while (Clock::now() - raised < std::chrono::seconds(1)) {
            if (!OnTop(display, window)) {
                covered = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        const std::chrono::duration<double, std::milli> took = Clock::now() - raised;
        onTop.push_back(took.count());
        uncovered += covered ? 0 : 1;
    }
    std::sort(onTop.begin(), onTop.end());
    std::printf("%.1f %.1f %d\n", onTop[onTop.size() / 2], onTop.back(), uncovered);
    XCloseDisplay(display);
    return 0;
}
