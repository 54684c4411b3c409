// A black window for the saver to draw into, as a screen-saver daemon makes one:
//   host_window WIDTH HEIGHT
// Once the window is on the screen it prints its id (decimal), then takes one command a
// line on its input and answers each on its output:
//   resize W H      resizes the window; answers "resized W H" once the server has done it
//   unmap, map      takes the window off the screen or puts it back; answers "unmapped" or
//                   "mapped" once the server has done it
//   probe X Y W H   answers "COLOURS BLACK OVERBLUE" for that part of the window: how
//                   many distinct colours it shows, how many of its pixels are black, and
//                   in how many red or green is above blue (none when only blue shows,
//                   white and greys among it)
// It ends at the end of its input. The end-to-end tests use it to run `quenva -window-id`.

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_set>

namespace {

// Waits for the structure event of that type.
void AwaitEvent(Display* display, Window window, int type) {
    for (;;) {
        XEvent event;
        XWindowEvent(display, window, StructureNotifyMask, &event);
        if (event.type == type)
            return;
    }
}

// Waits for the configure event that gives the window the size.
void AwaitSize(Display* display, Window window, int width, int height) {
    for (;;) {
        XEvent event;
        XWindowEvent(display, window, StructureNotifyMask, &event);
        if (event.type == ConfigureNotify && event.xconfigure.width == width &&
            event.xconfigure.height == height)
            return;
    }
}

// The channel's level in the pixel, scaled to 0..255 from the width of its mask.
unsigned long Level(unsigned long pixel, unsigned long mask) {
    if (mask == 0)
        return 0;
    const int shift = __builtin_ctzl(mask);
    return ((pixel & mask) >> shift) * 255 / (mask >> shift);
}

void Probe(Display* display, Window window, int x, int y, int width, int height) {
    XImage* image =
        XGetImage(display, window, x, y, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    if (image == nullptr) {
        std::printf("0 0 0\n");
        return;
    }
    std::unordered_set<unsigned long> colours;
    long black = 0;
    long overBlue = 0;
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            const unsigned long pixel = XGetPixel(image, column, row);
            colours.insert(pixel);
            black += pixel == 0 ? 1 : 0;
            const unsigned long blue = Level(pixel, image->blue_mask);
            overBlue +=
                Level(pixel, image->red_mask) > blue || Level(pixel, image->green_mask) > blue ? 1
                                                                                               : 0;
        }
    }
    std::printf("%zu %ld %ld\n", colours.size(), black, overBlue);
    XDestroyImage(image);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: host_window WIDTH HEIGHT\n");
        return 2;
    }
    const int width = std::atoi(argv[1]), height = std::atoi(argv[2]);
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr || width <= 0 || height <= 0) {
        std::fprintf(stderr, "host_window: no display or no size\n");
        return 1;
    }
    const int screen = DefaultScreen(display);
    XSetWindowAttributes attributes{};
    attributes.background_pixel = BlackPixel(display, screen);
    attributes.override_redirect = True;
    const Window window = XCreateWindow(
        display, RootWindow(display, screen), 0, 0, unsigned(width), unsigned(height), 0,
        CopyFromParent, InputOutput, CopyFromParent, CWBackPixel | CWOverrideRedirect, &attributes);
    XSelectInput(display, window, StructureNotifyMask);
    XMapWindow(display, window);
    AwaitEvent(display, window, MapNotify);
    std::printf("%lu\n", window);
    std::fflush(stdout);

    char line[256];
    while (std::fgets(line, sizeof line, stdin) != nullptr) {
        int a = 0, b = 0, c = 0, d = 0;
        if (std::sscanf(line, "resize %d %d", &a, &b) == 2) {
            XResizeWindow(display, window, unsigned(a), unsigned(b));
            AwaitSize(display, window, a, b);
            std::printf("resized %d %d\n", a, b);
        } else if (std::strcmp(line, "unmap\n") == 0) {
            XUnmapWindow(display, window);
            AwaitEvent(display, window, UnmapNotify);
            std::printf("unmapped\n");
        } else if (std::strcmp(line, "map\n") == 0) {
            XMapWindow(display, window);
            AwaitEvent(display, window, MapNotify);
            std::printf("mapped\n");
        } else if (std::sscanf(line, "probe %d %d %d %d", &a, &b, &c, &d) == 4) {
            Probe(display, window, a, b, c, d);
        } else {
            std::printf("unknown command\n");
        }
        std::fflush(stdout);
    }
    XCloseDisplay(display);
    return 0;
}
