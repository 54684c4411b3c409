// Takes a picture of the X screen and prints "WIDTH HEIGHT COLOURS HASH": the size of
// the root window, or of the rectangle asked for, how many distinct colours it shows and
// a hash of its pixels. The end-to-end tests use it to see that the saver covers the
// screen, or each monitor's part of it, with its pattern, and that the pattern flows.
// With --colours two more numbers follow: the pixels with red or green above blue, and the
// light grey ones (red, green and blue alike and not black), such as drawn text.
//   screen_probe [--colours] [X Y WIDTH HEIGHT]

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_set>

// The channel's level in the pixel, 0 to 255 whatever the width of its mask.
unsigned long Level(unsigned long pixel, unsigned long mask) {
    if (mask == 0)
        return 0;
    const int shift = __builtin_ctzl(mask);
    return ((pixel & mask) >> shift) * 255 / (mask >> shift);
}

int main(int argc, char** argv) {
    const bool colourCounts = argc > 1 && std::strcmp(argv[1], "--colours") == 0;
    if (colourCounts) {
        --argc;
        ++argv;
    }
    if (argc != 1 && argc != 5) {
        std::fprintf(stderr, "usage: screen_probe [--colours] [X Y WIDTH HEIGHT]\n");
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
    long overBlue = 0, greys = 0;
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            const unsigned long pixel = XGetPixel(image, column, row);
            colours.insert(pixel);
            hash = (hash ^ pixel) * 1099511628211ull;
            const unsigned long red = Level(pixel, image->red_mask),
                                green = Level(pixel, image->green_mask),
                                blue = Level(pixel, image->blue_mask);
            overBlue += red > blue || green > blue;
            greys += red == green && green == blue && red > 0;
        }
    }
    if (colourCounts)
        std::printf("%d %d %zu %016llx %ld %ld\n", width, height, colours.size(), hash, overBlue,
                    greys);
    else
        std::printf("%d %d %zu %016llx\n", width, height, colours.size(), hash);
    XDestroyImage(image);
    XCloseDisplay(display);
    return 0;
}
