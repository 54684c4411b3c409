#include "platform/x11/x11_palette.h"

#include "platform/core/display_driver.h"

#include <cstring>

namespace {

// The bytes of one entry in a store request (its pixel, three 16-bit levels, the flags).
constexpr uint64_t kStoredEntryBytes = 12;
// A level of 8 bits as X's 16: 0xAB becomes 0xABAB, so that 255 is full.
constexpr unsigned short kLevelScale = 257;

// The table of the saver's own that is kept installed over the screen, or 0.
Colormap coveringTable = 0;

} // namespace

Colormap CoveringColourTable() {
    return coveringTable;
}

bool OpenColourTable(X11ColourTable& t, Display* display, Window window, Visual* visual,
                     Colormap former, bool keepInstalled) {
    t = X11ColourTable{};
    t.colormap = XCreateColormap(display, window, visual, AllocAll);
    if (t.colormap == 0) {
        return false;
    }
    t.window = window;
    t.former = former;
    t.keepInstalled = keepInstalled;
    // Black until the first store, as the surface starts: the table's entries are
    // undefined when made.
    XColor black[256];
    for (int entry = 0; entry < 256; ++entry) {
        black[entry] = XColor{};
        black[entry].pixel = (unsigned long)(entry);
        black[entry].flags = DoRed | DoGreen | DoBlue;
    }
    XStoreColors(display, t.colormap, black, 256);
    XSetWindowColormap(display, window, t.colormap);
    XInstallColormap(display, t.colormap);
    if (keepInstalled) {
        coveringTable = t.colormap;
    }
    return true;
}

void CloseColourTable(X11ColourTable& t, Display* display) {
    if (t.colormap == 0) {
        return;
    }
    if (t.former != 0) {
        XSetWindowColormap(display, t.window, t.former);
    }
    if (coveringTable == t.colormap) {
        coveringTable = 0;
    }
    XFreeColormap(display, t.colormap);
    t.colormap = 0;
}

long ColourTableEvents(const X11ColourTable& t) {
    return t.colormap != 0 && t.keepInstalled ? ColormapChangeMask : NoEventMask;
}

bool TakeColourTableEvent(X11ColourTable& t, Display* display, const XEvent& event) {
    if (event.type != ColormapNotify || event.xcolormap.window != t.window) {
        return false;
    }
    // Another program installed its table (an uninstall of ours that no change of the
    // window's table caused): ours goes back while the saver draws.
    if (t.keepInstalled && t.colormap != 0 && event.xcolormap.c_new == False &&
        event.xcolormap.colormap == t.colormap && event.xcolormap.state == ColormapUninstalled) {
        XInstallColormap(display, t.colormap);
    }
    return true;
}

uint64_t StoreChangedColours(X11ColourTable& t, Display* display) {
    const uint64_t generation = EmulatedDisplay::ColourGeneration();
    if (t.colormap == 0 || (t.stored.known && generation == t.storedGeneration)) {
        return 0;
    }
    t.storedGeneration = generation;
    const std::array<Rgb, 256>& colours = EmulatedDisplay::Colours();
    std::array<uint8_t, 256> entries{};
    const int count = TakeChangedColours(t.stored, colours, &entries);
    if (count == 0) {
        return 0;
    }
    XColor changed[256];
    for (int i = 0; i < count; ++i) {
        const Rgb& colour = colours[entries[size_t(i)]];
        changed[i] = XColor{};
        changed[i].pixel = entries[size_t(i)];
        changed[i].red = (unsigned short)(colour.r * kLevelScale);
        changed[i].green = (unsigned short)(colour.g * kLevelScale);
        changed[i].blue = (unsigned short)(colour.b * kLevelScale);
        changed[i].flags = DoRed | DoGreen | DoBlue;
    }
    XStoreColors(display, t.colormap, changed, count);
    return uint64_t(count) * kStoredEntryBytes;
}

void CopyChangedCodes(X11ColourTable& t, const EmulatedSurface& surface, XImage* image) {
    ChangedRowRuns(surface, t.codesGeneration, !t.codesKnown, &t.runs);
    const auto width = size_t(surface.Width());
    const auto rowBytes = size_t(image->bytes_per_line);
    const uint8_t* codes = surface.Codes().data();
    auto* pixels = reinterpret_cast<uint8_t*>(image->data);
    for (const RowRun& run : t.runs) {
        if (rowBytes == width) {
            std::memcpy(pixels + size_t(run.first) * width, codes + size_t(run.first) * width,
                        size_t(run.end - run.first) * width);
            continue;
        }
        for (int y = run.first; y < run.end; ++y) {
            std::memcpy(pixels + size_t(y) * rowBytes, codes + size_t(y) * width, width);
        }
    }
    t.codesGeneration = surface.Generation();
    t.codesKnown = true;
}

void ForgetCodes(X11ColourTable& t) {
    t.codesKnown = false;
}
