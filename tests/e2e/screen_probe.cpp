// Takes a picture of the X screen and prints "WIDTH HEIGHT COLOURS HASH": the size of
// the root window, or of the rectangle asked for, how many distinct colours it shows and
// a hash of its pixels. The end-to-end tests use it to see that the saver covers the
// screen, or each monitor's part of it, with its pattern, and that the pattern flows.
//   screen_probe [X Y WIDTH HEIGHT]

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <unordered_set>

int main(int argc, char** argv) {
    if (argc != 1 && argc != 5) {
        std::fprintf(stderr, "usage: screen_probe [X Y WIDTH HEIGHT]\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "screen_probe: no display\n");
        return 1;
    }
    Window root = DefaultRootWindow(display);
    XWindowAttributes attributes;
    XGetWindowAttributes(display, root, &attributes);
    int x = 0, y = 0, width = attributes.width, height = attributes.height;
    if (argc == 5) {
        x = std::atoi(argv[1]);
        y = std::atoi(argv[2]);
        width = std::atoi(argv[3]);
        height = std::atoi(argv[4]);
    }
    if (x < 0 || y < 0 || width <= 0 || height <= 0 || x + width > attributes.width ||
        y + height > attributes.height) {
        std::fprintf(stderr, "screen_probe: %dx%d+%d+%d is not inside the %dx%d screen\n", width,
                     height, x, y, attributes.width, attributes.height);
        XCloseDisplay(display);
        return 1;
    }
    XImage* image =
        XGetImage(display, root, x, y, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    if (image == nullptr) {
        std::fprintf(stderr, "screen_probe: cannot read the screen\n");
        XCloseDisplay(display);
        return 1;
    }
    std::unordered_set<unsigned long> colours;
    unsigned long long hash = 1469598103934665603ull;
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            const unsigned long pixel = XGetPixel(image, column, row);
            colours.insert(pixel);
            hash = (hash ^ pixel) * 1099511628211ull;
        }
    }
    std::printf("%d %d %zu %016llx\n", width, height, colours.size(), hash);
    XDestroyImage(image);
    XCloseDisplay(display);
    return 0;
}
