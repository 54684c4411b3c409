// Takes every free entry of the screen's default colour table (8-bit PseudoColor) for
// itself, writable, as a program that allocates colours greedily does, and holds them
// until its standard input closes or it is stopped: a colour table in which no other
// program can allocate a colour. Its entries get a colour cube of six levels a channel
// and a grey ramp, so that what others draw with the table's colours still looks like
// something. Prints how many entries it took.
//   fill_colour_table

#include <X11/Xlib.h>

#include <cstdio>
#include <unistd.h>
#include <vector>

int main() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "fill_colour_table: no display\n");
        return 1;
    }
    const Colormap table = DefaultColormap(display, DefaultScreen(display));
    std::vector<unsigned long> taken;
    for (unsigned count = 256; count > 0; count /= 2) {
        std::vector<unsigned long> pixels(count);
        while (XAllocColorCells(display, table, False, nullptr, 0, pixels.data(), count) != 0) {
            taken.insert(taken.end(), pixels.begin(), pixels.end());
        }
    }
    std::vector<XColor> colours(taken.size());
    for (size_t k = 0; k < taken.size(); ++k) {
        XColor& c = colours[k];
        c.pixel = taken[k];
        c.flags = DoRed | DoGreen | DoBlue;
        if (k < 216) {
            c.red = (unsigned short)(k / 36 * 0x3333);
            c.green = (unsigned short)(k / 6 % 6 * 0x3333);
            c.blue = (unsigned short)(k % 6 * 0x3333);
        } else {
            c.red = c.green = c.blue = (unsigned short)((k - 216) * 0xffff / 40);
        }
    }
    XStoreColors(display, table, colours.data(), int(colours.size()));
    XSync(display, False);
    std::printf("%zu\n", taken.size());
    std::fflush(stdout);
    char byte;
    while (read(0, &byte, 1) > 0) {
    }
    return 0;
}
