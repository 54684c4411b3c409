// Another program that raises a window of its own over the saver again and again, as a
// notification that insists would, and measures how long each time the window stays in
// sight: raise_probe TIMES
// It maps a white 200x100 window at 50,50 that bypasses the window manager, then TIMES
// times, 50 ms apart: raises it, and looks at the screen every half millisecond until
// the window no longer shows there (for at most a second). It prints "MEDIAN MOST
// UNCOVERED": the median and the longest time in sight in milliseconds, and how many
// times it still showed after the second. It exits with 1 when the display cannot be
// opened.

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kX = 50, kY = 50, kWidth = 200, kHeight = 100;

// Whether the window shows on the screen: most of its rectangle there is its white.
bool Shows(Display* display) {
    XImage* image =
        XGetImage(display, DefaultRootWindow(display), kX, kY, kWidth, kHeight, AllPlanes, ZPixmap);
    if (image == nullptr) {
        return false;
    }
    const unsigned long white = WhitePixel(display, DefaultScreen(display));
    int count = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            count += XGetPixel(image, x, y) == white ? 1 : 0;
        }
    }
    XDestroyImage(image);
    return count > kWidth * kHeight / 2;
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
    Window window = XCreateWindow(display, DefaultRootWindow(display), kX, kY, kWidth, kHeight, 0,
                                  CopyFromParent, InputOutput, CopyFromParent,
                                  CWOverrideRedirect | CWBackPixel, &attributes);
    XMapRaised(display, window);
    XSync(display, False);

    std::vector<double> inSight;
    int uncovered = 0;
    for (int i = 0; i < times; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        XRaiseWindow(display, window);
        XSync(display, False);
        const Clock::time_point raised = Clock::now();
        bool covered = false;
        while (Clock::now() - raised < std::chrono::seconds(1)) {
            if (!Shows(display)) {
                covered = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        const std::chrono::duration<double, std::milli> took = Clock::now() - raised;
        inSight.push_back(took.count());
        uncovered += covered ? 0 : 1;
    }
    std::sort(inSight.begin(), inSight.end());
    std::printf("%.1f %.1f %d\n", inSight[inSight.size() / 2], inSight.back(), uncovered);
    XCloseDisplay(display);
    return 0;
}
