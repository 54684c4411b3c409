// Takes a picture of the X screen and prints "WIDTH HEIGHT COLOURS HASH": the size of
// the root window, how many distinct colours it shows and a hash of its pixels. The
// end-to-end tests use it to see that the saver covers the screen with its pattern, and
// that the pattern flows.

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <unordered_set>

int main() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "screen_probe: no display\n");
        return 1;
    }
    Window root = DefaultRootWindow(display);
    XWindowAttributes attributes;
    XGetWindowAttributes(display, root, &attributes);
    XImage* image = XGetImage(display, root, 0, 0, unsigned(attributes.width),
                              unsigned(attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr) {
        std::fprintf(stderr, "screen_probe: cannot read the screen\n");
        XCloseDisplay(display);
        return 1;
    }
    std::unordered_set<unsigned long> colours;
    unsigned long long hash = 1469598103934665603ull;
    for (int y = 0; y < attributes.height; ++y) {
        for (int x = 0; x < attributes.width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            colours.insert(pixel);
            hash = (hash ^ pixel) * 1099511628211ull;
        }
    }
    std::printf("%d %d %zu %016llx\n", attributes.width, attributes.height, colours.size(), hash);
    XDestroyImage(image);
    XCloseDisplay(display);
    return 0;
}
