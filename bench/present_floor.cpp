// The floor that a CPU presenter is measured against: the simplest sound way of showing
// a palette display on X11. An 8-bit frame of screen size goes through a 256-entry
// table into a shared-memory image, one look-up a pixel, and the image is put on a
// full-screen window 50 times a second, the table turned by one entry each time (as
// palette cycling does), each put waited for before the image is written again.
//   present_floor [SECONDS]   (default: until it is ended)
// scripts/measure-cpu runs it beside the saver, on the same X server.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <sys/ipc.h>
#include <sys/shm.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace {

int Fail(const char* why) {
    std::fprintf(stderr, "present_floor: %s\n", why);
    return 1;
}

void AddNanoseconds(timespec* t, long ns) {
    t->tv_nsec += ns;
    while (t->tv_nsec >= 1000000000L) {
        t->tv_nsec -= 1000000000L;
        ++t->tv_sec;
    }
}

} // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 0.0;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return Fail("cannot open the X display");
    }
    const int screen = DefaultScreen(display);
    const int width = DisplayWidth(display, screen), height = DisplayHeight(display, screen);
    Visual* visual = DefaultVisual(display, screen);
    const int depth = DefaultDepth(display, screen);
    if (visual->c_class != TrueColor || visual->red_mask != 0xFF0000 ||
        visual->green_mask != 0xFF00 || visual->blue_mask != 0xFF) {
        return Fail("the screen is not 8-bit-per-channel TrueColor");
    }
    if (XShmQueryExtension(display) == False) {
        return Fail("the display has no shared-memory images");
    }
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = BlackPixel(display, screen);
    attributes.event_mask = StructureNotifyMask;
    const Window window = XCreateWindow(
        display, RootWindow(display, screen), 0, 0, unsigned(width), unsigned(height), 0, depth,
        InputOutput, visual, CWOverrideRedirect | CWBackPixel | CWEventMask, &attributes);
    XMapRaised(display, window);
    for (XEvent event;;) {
        XNextEvent(display, &event);
        if (event.type == MapNotify) {
            break;
        }
    }
    GC gc = XCreateGC(display, window, 0, nullptr);

    XShmSegmentInfo segment{};
    XImage* image = XShmCreateImage(display, visual, unsigned(depth), ZPixmap, nullptr, &segment,
                                    unsigned(width), unsigned(height));
    if (image == nullptr || image->bits_per_pixel != 32) {
        return Fail("no 32-bit shared-memory image");
    }
    segment.shmid =
        shmget(IPC_PRIVATE, size_t(image->bytes_per_line) * size_t(height), IPC_CREAT | 0600);
    if (segment.shmid < 0) {
        return Fail("no shared memory");
    }
    segment.shmaddr = image->data = static_cast<char*>(shmat(segment.shmid, nullptr, 0));
    segment.readOnly = False;
    XShmAttach(display, &segment);
    XSync(display, False);
    shmctl(segment.shmid, IPC_RMID, nullptr);
    const int completion = XShmGetEventBase(display) + ShmCompletion;

    // A busy picture of codes, and a table of 256 colours.
    std::vector<uint8_t> codes(size_t(width) * size_t(height));
    for (size_t i = 0; i < codes.size(); ++i) {
        codes[i] = uint8_t((i * 2654435761u) >> 13);
    }
    uint32_t table[256];
    for (uint32_t i = 0; i < 256; ++i) {
        table[i] = 0xFF000000u | (i * 0x010305u & 0xFFFFFFu);
    }

    timespec next;
    clock_gettime(CLOCK_MONOTONIC, &next);
    const long frames = seconds > 0 ? long(seconds * 50) : -1;
    for (long frame = 0; frames < 0 || frame < frames; ++frame) {
        const auto rowPixels = size_t(image->bytes_per_line) / 4;
        for (int y = 0; y < height; ++y) {
            const uint8_t* row = codes.data() + size_t(y) * size_t(width);
            uint32_t* pixels = reinterpret_cast<uint32_t*>(image->data) + size_t(y) * rowPixels;
            for (int x = 0; x < width; ++x) {
                pixels[x] = table[row[x]];
            }
        }
        XShmPutImage(display, window, gc, image, 0, 0, 0, 0, unsigned(width), unsigned(height),
                     True);
        XFlush(display);
        // The palette turns by one entry.
        const uint32_t first = table[0];
        for (int i = 0; i < 255; ++i) {
            table[i] = table[i + 1];
        }
        table[255] = first;
        // The image is written again only once the display has taken it.
        for (XEvent event;;) {
            XNextEvent(display, &event);
            if (event.type == completion) {
                break;
            }
        }
        AddNanoseconds(&next, 20000000L);
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr) == EINTR) {
        }
    }
    XShmDetach(display, &segment);
    shmdt(segment.shmaddr);
    XCloseDisplay(display);
    return 0;
}
