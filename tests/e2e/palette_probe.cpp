// Takes a picture of an X screen with a colour table (8-bit PseudoColor) as it shows:
// the pixels' codes, and the colours that the installed table gives them. Prints
//   CODES COLOURS BLACK CODE_HASH COLOUR_HASH TABLE
// how many distinct codes and colours the screen (or the rectangle asked for) shows, how
// many of its pixels are black, a hash of the codes and one of the colours, and "default"
// when the screen's default colour table is the installed one, else "own". The end-to-end
// tests use it to see that the picture covers the screen and flows by its colours alone.
//   palette_probe [X Y WIDTH HEIGHT]

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unordered_set>

int main(int argc, char** argv) {
    if (argc != 1 && argc != 5) {
        std::fprintf(stderr, "usage: palette_probe [X Y WIDTH HEIGHT]\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "palette_probe: no display\n");
        return 1;
    }
    const Window root = DefaultRootWindow(display);
    XWindowAttributes attributes;
    XGetWindowAttributes(display, root, &attributes);
    int x = 0, y = 0, width = attributes.width, height = attributes.height;
    if (argc == 5) {
        x = std::atoi(argv[1]);
        y = std::atoi(argv[2]);
        width = std::atoi(argv[3]);
        height = std::atoi(argv[4]);
    }
    if (attributes.depth != 8 || x < 0 || y < 0 || width <= 0 || height <= 0 ||
        x + width > attributes.width || y + height > attributes.height) {
        std::fprintf(stderr, "palette_probe: not an 8-bit screen, or %dx%d+%d+%d is not on it\n",
                     width, height, x, y);
        return 1;
    }
    // What the screen shows is what its installed table makes of the codes (the hardware's
    // one table, as on an 8-bit display with one colour table at a time).
    int installedCount = 0;
    Colormap* installed = XListInstalledColormaps(display, root, &installedCount);
    if (installed == nullptr || installedCount == 0) {
        std::fprintf(stderr, "palette_probe: no colour table installed\n");
        return 1;
    }
    const Colormap shown = installed[0];
    XFree(installed);
    XColor colours[256];
    for (int code = 0; code < 256; ++code) {
        colours[code].pixel = (unsigned long)(code);
    }
    XQueryColors(display, shown, colours, 256);
    XImage* image =
        XGetImage(display, root, x, y, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    if (image == nullptr) {
        std::fprintf(stderr, "palette_probe: cannot read the screen\n");
        return 1;
    }
    std::unordered_set<unsigned long> codes, rgbs;
    uint64_t codeHash = 1469598103934665603ull, colourHash = codeHash;
    long black = 0;
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            const unsigned long code = XGetPixel(image, column, row) & 0xFF;
            const XColor& colour = colours[code];
            const unsigned long rgb = (unsigned long)(colour.red >> 8) << 16 |
                                      (unsigned long)(colour.green >> 8) << 8 |
                                      (unsigned long)(colour.blue >> 8);
            codes.insert(code);
            rgbs.insert(rgb);
            black += rgb == 0 ? 1 : 0;
            codeHash = (codeHash ^ code) * 1099511628211ull;
            colourHash = (colourHash ^ rgb) * 1099511628211ull;
        }
    }
    std::printf("%zu %zu %ld %llx %llx %s\n", codes.size(), rgbs.size(), black,
                (unsigned long long)(codeHash), (unsigned long long)(colourHash),
                shown == DefaultColormap(display, DefaultScreen(display)) ? "default" : "own");
    XDestroyImage(image);
    XCloseDisplay(display);
    return 0;
}
