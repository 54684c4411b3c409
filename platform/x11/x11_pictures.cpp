// Windows whose pictures the Qt driver renders itself and puts on their X windows here:
// those on a visual of fewer than 15 bits a pixel (an 8-bit colour table), where Qt's
// backing store holds no pixels and paints nothing. Each pixel of the picture becomes the
// pixel of a colour that the screen shows: while the saver's own colour table is
// installed over the screen, the nearest of its fixed greys, whose entries never change
// as the palette flows; elsewhere a colour of the window's table, shared read-only with
// every other program and allocated once per shade.

#include "platform/core/display_driver.h"
#include "platform/types.h"
#include "platform/x11/x11_driver.h"
#include "platform/x11/x11_frames.h"
#include "platform/x11/x11_palette.h"

#include <array>
#include <climits>
#include <cstdlib>
#include <map>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// A level of 8 bits as X's 16: 0xAB becomes 0xABAB, so that 255 is full.
constexpr unsigned short kLevelScale = 257;
// The shades are colours of 4 bits a channel (4096 of them; sixteen greys, enough for
// antialiased text), so that a dialog takes a few dozen entries of a shared table.
constexpr int kShadeBits = 4;
constexpr int kShades = 1 << (3 * kShadeBits);
// The most entries of a shared table that the pictures take, so that other programs
// keep room in it; past them a shade takes the nearest colour already there.
constexpr int kMostAllocated = 96;

int ShadeOf(uint32_t rgb) {
    const int shift = 8 - kShadeBits;
    return int(((rgb >> 16) & 0xff) >> shift) << (2 * kShadeBits) |
           int(((rgb >> 8) & 0xff) >> shift) << kShadeBits | int((rgb & 0xff) >> shift);
}

// A shade's 8-bit level of one channel (0 .. 15 as 0, 17, ..., 255).
int LevelOf(int shade, int channel) {
    const int mask = (1 << kShadeBits) - 1;
    return ((shade >> (channel * kShadeBits)) & mask) * 255 / mask;
}

// The pixels of the shades in one colour table; -1 where not yet chosen.
struct SharedTable {
    std::vector<long> pixels = std::vector<long>(kShades, -1);
    std::vector<XColor> allocated; // the colours that the pictures took in it
    std::vector<XColor> full;      // its cells, once no colour could be allocated in it
};

struct Pictures {
    Display* display = nullptr;
    bool tried = false;
    std::map<Colormap, SharedTable> tables;
};

Pictures& ThePictures() {
    static Pictures pictures;
    return pictures;
}

Display* PicturesDisplay() {
    Pictures& p = ThePictures();
    if (!p.tried) {
        p.tried = true;
        p.display = XOpenDisplay(nullptr);
        KeepXErrors();
    }
    return p.display;
}

long NearestOf(const std::vector<XColor>& cells, int red, int green, int blue) {
    long best = 0, bestDistance = LONG_MAX;
    for (const XColor& cell : cells) {
        const long dr = cell.red / kLevelScale - red, dg = cell.green / kLevelScale - green,
                   db = cell.blue / kLevelScale - blue;
        const long distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = long(cell.pixel);
        }
    }
    return best;
}

// A shade's pixel in a shared table: a colour allocated for it; once the pictures took
// their share, the nearest of those; in a table that other programs filled, the nearest
// of its cells as they were when it was found full.
long SharedPixel(Display* display, Colormap colormap, const Visual* visual, SharedTable& table,
                 int shade) {
    long& pixel = table.pixels[size_t(shade)];
    if (pixel >= 0) {
        return pixel;
    }
    const int red = LevelOf(shade, 2), green = LevelOf(shade, 1), blue = LevelOf(shade, 0);
    if (table.full.empty() && table.allocated.size() < size_t(kMostAllocated)) {
        XColor colour{};
        colour.red = (unsigned short)(red * kLevelScale);
        colour.green = (unsigned short)(green * kLevelScale);
        colour.blue = (unsigned short)(blue * kLevelScale);
        colour.flags = DoRed | DoGreen | DoBlue;
        if (XAllocColor(display, colormap, &colour) != 0) {
            table.allocated.push_back(colour);
            return pixel = long(colour.pixel);
        }
        table.full.resize(size_t(std::max(1, visual->map_entries)));
        for (size_t k = 0; k < table.full.size(); ++k) {
            table.full[k].pixel = k;
        }
        XQueryColors(display, colormap, table.full.data(), int(table.full.size()));
    }
    return pixel = NearestOf(table.full.empty() ? table.allocated : table.full, red, green, blue);
}

// The pixels of the shades for the window: the saver's fixed greys while its table
// covers the screen (the window is given that table, so that it is shown through it
// wherever tables are installed), else the window's own table's shared colours.
std::array<long, 256> GreysOfTheCover() {
    std::array<long, 256> greys{};
    for (int level = 0; level < 256; ++level) {
        greys[size_t(level)] =
            EmulatedDisplay::NearestFixedCode(RGB(BYTE(level), BYTE(level), BYTE(level)));
    }
    return greys;
}

} // namespace

bool X11ShowsPictures() {
    return PicturesDisplay() != nullptr;
}

bool ShowPictureOnX11Window(unsigned long window, const uint32_t* pixels, int width, int height,
                            size_t rowPixels) {
    Display* display = PicturesDisplay();
    if (display == nullptr || width <= 0 || height <= 0 || rowPixels < size_t(width)) {
        return false;
    }
    LastXError() = 0;
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, Window(window), &attributes) == 0 || LastXError() != 0) {
        return false; // the window went away meanwhile
    }
    width = std::min(width, attributes.width);
    height = std::min(height, attributes.height);
    XImage* image = XCreateImage(display, attributes.visual, unsigned(attributes.depth), ZPixmap, 0,
                                 nullptr, unsigned(width), unsigned(height), 32, 0);
    if (image == nullptr) {
        return false;
    }
    image->data = static_cast<char*>(std::malloc(size_t(image->bytes_per_line) * size_t(height)));
    if (image->data == nullptr) {
        XDestroyImage(image);
        return false;
    }
    // Qt gives its windows a table of their own, which nothing installs where no window
    // manager does (and which one would install over the whole screen's colours as the
    // window takes the focus): on the screen's own visual the window takes the table that
    // the screen shows, the default one, or the saver's while it covers the screen.
    const Colormap cover = CoveringColourTable();
    Colormap colormap = attributes.colormap;
    if (cover != 0) {
        colormap = cover;
    } else if (XVisualIDFromVisual(attributes.visual) ==
               XVisualIDFromVisual(DefaultVisualOfScreen(attributes.screen))) {
        colormap = DefaultColormapOfScreen(attributes.screen);
    }
    if (colormap != attributes.colormap) {
        XSetWindowColormap(display, Window(window), colormap);
    }
    static const std::array<long, 256> greys = GreysOfTheCover();
    SharedTable& table = ThePictures().tables[colormap];
    for (int y = 0; y < height; ++y) {
        const uint32_t* row = pixels + size_t(y) * rowPixels;
        uint32_t last = ~row[0];
        long pixel = 0;
        for (int x = 0; x < width; ++x) {
            if (row[x] != last) { // rows are long runs of one colour
                last = row[x];
                if (cover != 0) {
                    // The grey of the colour's luminance (ITU-R BT.601 weights).
                    const uint32_t r = (last >> 16) & 0xff, g = (last >> 8) & 0xff, b = last & 0xff;
                    pixel = greys[(r * 299 + g * 587 + b * 114 + 500) / 1000];
                } else {
                    pixel = SharedPixel(display, colormap, attributes.visual, table, ShadeOf(last));
                }
            }
            if (image->bits_per_pixel == 8) {
                image->data[size_t(y) * size_t(image->bytes_per_line) + size_t(x)] = char(pixel);
            } else {
                XPutPixel(image, x, y, (unsigned long)(pixel));
            }
        }
    }
    GC gc = XCreateGC(display, Window(window), 0, nullptr);
    XPutImage(display, Window(window), gc, image, 0, 0, 0, 0, unsigned(width), unsigned(height));
    XFreeGC(display, gc);
    XDestroyImage(image);
    XFlush(display);
    return true;
}
