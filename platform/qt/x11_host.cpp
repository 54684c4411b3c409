// Module mode on X11: another program's window, reached through a connection of this
// program's own to the display (the windowing application has none in this mode). Only
// structure and exposure events are asked for on that window, never input: its input
// belongs to the program that owns it. Frames go to it as shared-memory images where
// the display offers them (MIT-SHM), else through the connection, converted straight
// from the surface's codes into the image, once per refresh at most, only when the pixels
// or the colours changed and only while the window is mapped.

#include "platform/host_window.h"

#include "platform/core/emulated_display.h"
#include "platform/core/frame_conversion.h"
#include "platform/core/window_record.h"
#include "platform/gdi.h"
#include "platform/message_loop.h"
#include "platform/messages.h"
#include "platform/qt/host_window.h"
#include "platform/qt/qt_platform.h"
#include "platform/window.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <bit>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <sys/ipc.h>
#include <sys/shm.h>

// Xlib defines macros (None, Bool, Status, ...) that Qt's headers must not see.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

namespace {

// X resource ids have 29 bits; 0 is no window.
constexpr unsigned long LargestWindowId = 0x1FFFFFFF;
// A shared-memory put that the display has not confirmed after this many refreshes is
// taken as done, so that a lost confirmation cannot stop the show.
constexpr int MostRefreshesPending = 30;

const char EnvironmentVariable[] = "XSCREENSAVER_WINDOW";

// The window id that the text gives: decimal, or hexadecimal after 0x; 0 for any other
// text.
unsigned long ParseWindowId(const char* text) {
    if (text == nullptr) {
        return 0;
    }
    int base = 10;
    const char* digits = text;
    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        digits = text + 2;
    }
    if (*digits == '\0') {
        return 0;
    }
    for (const char* p = digits; *p != '\0'; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (base == 16 ? std::isxdigit(c) == 0 : std::isdigit(c) == 0) {
            return 0;
        }
    }
    errno = 0;
    const unsigned long long value = std::strtoull(digits, nullptr, base);
    if (errno == ERANGE || value > LargestWindowId) {
        return 0;
    }
    return static_cast<unsigned long>(value);
}

void SayWhy(const std::string& line) {
    std::fprintf(stderr, "quenva: %s\n", line.c_str());
}

std::string Hex(unsigned long id) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%lx", id);
    return text;
}

// Errors of the display arrive as events: the last one's code is kept here, for the
// requests that check it after a round trip, and none ends the program.
int lastXError = 0;
int KeepXError(Display*, XErrorEvent* error) {
    lastXError = error->error_code;
    return 0;
}

struct HostConnection {
    Display* display = nullptr;
    Window window = 0;
    HWND host = nullptr;  // the record that stands for the other program's window
    HWND shown = nullptr; // the window drawn into it
    Visual* visual = nullptr;
    int depth = 0;
    GC gc = nullptr;
    bool sharedMemory = false; // the display takes shared-memory images
    int completionEvent = -1;  // the event that says a shared-memory put is done
    XImage* image = nullptr;
    bool imageShared = false;
    XShmSegmentInfo segment{};
    bool putPending = false;
    int refreshesPending = 0;
    bool exposed = false; // the window needs the last frame again
    bool mapped = true;   // frames are sent only while the window is on the screen
    std::unique_ptr<SurfacePresenter> presenter;
    std::unique_ptr<QSocketNotifier> events;
    std::unique_ptr<QTimer> refresh;
    PresentReport report{"cpu"};
};

// The one window of another program that this process draws into.
HostConnection* connection = nullptr;

// The layout of the window's pixels: only TrueColor visuals of 32 bits per pixel are
// drawn into, which is what every display of today gives. The common layout (8 bits of
// red, green and blue from the top, in this processor's byte order) takes the display's
// own table, which the fastest conversion needs; any other takes one of its own.
bool ChooseTable(HostConnection& c, unsigned long id) {
    int formats = 0;
    int bitsPerPixel = 0;
    if (XPixmapFormatValues* list = XListPixmapFormats(c.display, &formats)) {
        for (int i = 0; i < formats; ++i) {
            if (list[i].depth == c.depth) {
                bitsPerPixel = list[i].bits_per_pixel;
            }
        }
        XFree(list);
    }
    if (c.visual->c_class != TrueColor || bitsPerPixel != 32) {
        SayWhy("window " + Hex(id) + " has a visual of depth " + std::to_string(c.depth) + " and " +
               std::to_string(bitsPerPixel) +
               " bits per pixel; only TrueColor visuals of 32 bits per pixel are drawn into");
        return false;
    }
    const bool swap =
        (ImageByteOrder(c.display) == LSBFirst) != (std::endian::native == std::endian::little);
    const auto red = uint32_t(c.visual->red_mask), green = uint32_t(c.visual->green_mask),
               blue = uint32_t(c.visual->blue_mask);
    if (!swap && red == 0xFF0000 && green == 0xFF00 && blue == 0xFF) {
        c.presenter = std::make_unique<SurfacePresenter>(BuildColourTable);
    } else {
        c.presenter = std::make_unique<SurfacePresenter>(
            [=](const std::array<Rgb, 256>& colours, ColourTable* table) {
                BuildMaskedColourTable(colours, red, green, blue, swap, table);
            });
    }
    return true;
}

void DestroyImage(HostConnection& c) {
    if (c.image == nullptr) {
        return;
    }
    if (c.imageShared) {
        XShmDetach(c.display, &c.segment);
        shmdt(c.segment.shmaddr);
        c.image->data = nullptr;
        c.imageShared = false;
    }
    XDestroyImage(c.image); // frees a plain image's pixels too
    c.image = nullptr;
    c.putPending = false;
}

bool MakeSharedImage(HostConnection& c, int width, int height) {
    c.image = XShmCreateImage(c.display, c.visual, unsigned(c.depth), ZPixmap, nullptr, &c.segment,
                              unsigned(width), unsigned(height));
    if (c.image == nullptr) {
        return false;
    }
    const size_t bytes = size_t(c.image->bytes_per_line) * size_t(height);
    c.segment.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    void* address = c.segment.shmid >= 0 ? shmat(c.segment.shmid, nullptr, 0) : nullptr;
    bool attached = false;
    if (address != nullptr && address != reinterpret_cast<void*>(-1)) {
        c.segment.shmaddr = c.image->data = static_cast<char*>(address);
        c.segment.readOnly = False;
        lastXError = 0;
        XShmAttach(c.display, &c.segment);
        XSync(c.display, False);
        attached = lastXError == 0;
        if (!attached) {
            shmdt(address);
        }
    }
    // The segment goes once both sides have let it go.
    if (c.segment.shmid >= 0) {
        shmctl(c.segment.shmid, IPC_RMID, nullptr);
    }
    if (!attached) {
        c.image->data = nullptr;
        XDestroyImage(c.image);
        c.image = nullptr;
        return false;
    }
    c.imageShared = true;
    return true;
}

// The image that frames are converted into, at the size of the shown window. Shared
// memory is tried while the display has taken it; a display that refuses it (one on
// another machine) gets plain images from then on.
bool MakeImage(HostConnection& c, int width, int height) {
    DestroyImage(c);
    if (c.presenter) {
        c.presenter->Invalidate();
    }
    if (width <= 0 || height <= 0) {
        return true; // nothing to show
    }
    if (c.sharedMemory && MakeSharedImage(c, width, height)) {
        return true;
    }
    c.sharedMemory = false;
    c.image = XCreateImage(c.display, c.visual, unsigned(c.depth), ZPixmap, 0, nullptr,
                           unsigned(width), unsigned(height), 32, 0);
    if (c.image == nullptr) {
        return false;
    }
    c.image->data =
        static_cast<char*>(std::malloc(size_t(c.image->bytes_per_line) * size_t(height)));
    if (c.image->data == nullptr) {
        XDestroyImage(c.image);
        c.image = nullptr;
        return false;
    }
    return true;
}

void Put(HostConnection& c) {
    const auto width = unsigned(c.image->width), height = unsigned(c.image->height);
    if (c.imageShared) {
        XShmPutImage(c.display, c.window, c.gc, c.image, 0, 0, 0, 0, width, height, True);
        c.putPending = true;
        c.refreshesPending = 0;
    } else {
        XPutImage(c.display, c.window, c.gc, c.image, 0, 0, 0, 0, width, height);
    }
    XFlush(c.display);
    c.report.Count(uint64_t(c.image->bytes_per_line) * height);
}

// The shown window cannot go on: no image can be made for it. The program ends with 1,
// a failure: the quit message posted after the window's own (which says 0) is the one
// that the loop takes.
void EndShow(HostConnection& c, const char* why) {
    SayWhy(why);
    if (IsWindow(c.shown)) {
        DestroyWindow(c.shown);
    }
    PostQuitMessage(1);
}

void FollowSize(HostConnection& c, int width, int height) {
    if (WindowRecord* host = FindWindowRecord(c.host)) {
        host->clientWidth = int16_t(std::clamp(width, 0, 32767));
        host->clientHeight = int16_t(std::clamp(height, 0, 32767));
    }
    if (!IsWindow(c.shown)) {
        return;
    }
    ResizeSurfaceWindow(c.shown, width, height);
    WindowRecord* record = FindWindowRecord(c.shown);
    if (record != nullptr && record->surface &&
        !MakeImage(c, record->surface->Width(), record->surface->Height())) {
        EndShow(c, "no memory for a frame of the window's new size");
    }
}

// Takes every event that has arrived; of a burst of size changes only the last counts.
void HandleEvents(HostConnection& c) {
    int width = -1, height = -1;
    bool gone = false;
    while (XPending(c.display) > 0) {
        XEvent event;
        XNextEvent(c.display, &event);
        if (event.type == c.completionEvent) {
            // A late confirmation of an image already replaced (after a resize) says
            // nothing about the current one's put.
            const auto& completion = reinterpret_cast<const XShmCompletionEvent&>(event);
            if (c.imageShared && completion.shmseg == c.segment.shmseg) {
                c.putPending = false;
            }
        } else if (event.type == ConfigureNotify && event.xconfigure.window == c.window) {
            width = event.xconfigure.width;
            height = event.xconfigure.height;
        } else if (event.type == UnmapNotify && event.xunmap.window == c.window) {
            c.mapped = false;
        } else if (event.type == MapNotify && event.xmap.window == c.window) {
            // Back on the screen: the current frame, however long it was away.
            c.mapped = true;
            c.exposed = true;
        } else if (event.type == Expose && event.xexpose.window == c.window &&
                   event.xexpose.count == 0) {
            c.exposed = true;
        } else if (event.type == DestroyNotify && event.xdestroywindow.window == c.window) {
            gone = true;
        }
    }
    if (gone) {
        // The other program took its window away: the show is over.
        c.window = 0;
        if (IsWindow(c.shown)) {
            DestroyWindow(c.shown);
        }
        return;
    }
    if (width >= 0) {
        FollowSize(c, width, height);
    }
}

void Refresh(HostConnection& c) {
    HandleEvents(c);
    WindowRecord* record = FindWindowRecord(c.shown);
    // The drawing goes on while the window is off the screen; only its frames wait.
    if (c.window == 0 || !c.mapped || record == nullptr || !record->surface || !record->visible) {
        return;
    }
    const EmulatedSurface& surface = *record->surface;
    if (c.image == nullptr || c.image->width != surface.Width() ||
        c.image->height != surface.Height()) {
        if (!MakeImage(c, surface.Width(), surface.Height())) {
            EndShow(c, "no memory for a frame of the window's size");
            return;
        }
        if (c.image == nullptr) {
            return;
        }
    }
    if (c.putPending && ++c.refreshesPending < MostRefreshesPending) {
        return;
    }
    const bool stale = c.presenter->Stale(surface);
    if (!stale && !c.exposed) {
        return;
    }
    if (stale) {
        c.presenter->ConvertInto(surface, reinterpret_cast<uint32_t*>(c.image->data),
                                 size_t(c.image->bytes_per_line) / 4);
    }
    c.exposed = false;
    Put(c);
}

void Close(HostConnection* c) {
    c->refresh.reset();
    c->events.reset();
    DestroyImage(*c);
    if (c->gc != nullptr) {
        XFreeGC(c->display, c->gc);
    }
    XCloseDisplay(c->display);
    delete c;
}

// The window that the text (or the environment) names, or 0 after saying why not.
bool ChooseWindow(const char* windowId, unsigned long* id) {
    const char* named = windowId;
    const char* environment = windowId == nullptr ? std::getenv(EnvironmentVariable) : nullptr;
    if (named == nullptr && environment != nullptr && environment[0] != '\0') {
        named = environment;
    }
    *id = 0; // the root window
    if (named == nullptr) {
        return true;
    }
    *id = ParseWindowId(named);
    if (*id != 0) {
        return true;
    }
    const std::string where = named == environment ? std::string(EnvironmentVariable) + "=" : "";
    SayWhy(where + "\"" + named +
           "\" is not a window id (a decimal number, or hexadecimal after 0x)");
    return false;
}

} // namespace

BOOL HostWindowInEnvironment() {
    const char* text = std::getenv(EnvironmentVariable);
    return text != nullptr && text[0] != '\0' ? 1 : 0;
}

HWND OpenHostWindow(const char* windowId) {
    unsigned long id = 0;
    if (!ChooseWindow(windowId, &id)) {
        return nullptr;
    }
    if (connection != nullptr) {
        SayWhy("this program already draws into a window");
        return nullptr;
    }
    const char* displayName = std::getenv("DISPLAY");
    if (displayName == nullptr || displayName[0] == '\0') {
        SayWhy("no X display to draw into (DISPLAY is not set)");
        return nullptr;
    }
    EnsureApplication();
    auto c = std::make_unique<HostConnection>();
    c->display = XOpenDisplay(nullptr);
    if (c->display == nullptr) {
        SayWhy(std::string("cannot connect to the X display \"") + displayName + "\"");
        return nullptr;
    }
    XSetErrorHandler(KeepXError);
    c->window = id != 0 ? Window(id) : DefaultRootWindow(c->display);
    // Structure and exposure only: the window's input stays its owner's. Asked for ahead
    // of the window's size, so that a change of size after that look arrives as an event.
    lastXError = 0;
    XSelectInput(c->display, c->window, StructureNotifyMask | ExposureMask);
    XWindowAttributes attributes;
    if (XGetWindowAttributes(c->display, c->window, &attributes) == 0 || lastXError != 0) {
        SayWhy("there is no window " + Hex(id) + " on the X display \"" + displayName + "\"");
        XCloseDisplay(c->display);
        return nullptr;
    }
    c->mapped = attributes.map_state != IsUnmapped;
    c->visual = attributes.visual;
    c->depth = attributes.depth;
    if (!ChooseTable(*c, c->window)) {
        XCloseDisplay(c->display);
        return nullptr;
    }
    c->gc = XCreateGC(c->display, c->window, 0, nullptr);
    int major = 0, minor = 0;
    Bool pixmaps = False;
    c->sharedMemory = XShmQueryVersion(c->display, &major, &minor, &pixmaps) != False;
    c->completionEvent = c->sharedMemory ? XShmGetEventBase(c->display) + ShmCompletion : -1;
    XSync(c->display, False);
    if (lastXError != 0) {
        SayWhy("the window " + Hex(c->window) + " went away");
        Close(c.release());
        return nullptr;
    }

    WindowRecord& record = NewWindowRecord();
    record.foreign = true;
    record.className = "#host";
    record.visible = attributes.map_state != IsUnmapped;
    record.clientWidth = int16_t(std::clamp(attributes.width, 0, 32767));
    record.clientHeight = int16_t(std::clamp(attributes.height, 0, 32767));
    c->host = record.handle;

    HostConnection* open = c.release();
    open->events =
        std::make_unique<QSocketNotifier>(ConnectionNumber(open->display), QSocketNotifier::Read);
    QObject::connect(open->events.get(), &QSocketNotifier::activated,
                     [open] { HandleEvents(*open); });
    open->refresh = std::make_unique<QTimer>();
    open->refresh->setTimerType(Qt::PreciseTimer);
    open->refresh->setInterval(RefreshIntervalMs());
    QObject::connect(open->refresh.get(), &QTimer::timeout, [open] { Refresh(*open); });
    connection = open;
    return record.handle;
}

void PresentInHostWindow(HWND window) {
    WindowRecord* record = FindWindowRecord(window);
    if (connection == nullptr || record == nullptr || record->parent != connection->host) {
        return;
    }
    connection->shown = window;
    connection->exposed = true;
    EraseBackgroundOnce(window);
    connection->refresh->start();
}

void CloseHostWindow(HWND host) {
    if (connection == nullptr || connection->host != host) {
        return;
    }
    HostConnection* closing = connection;
    connection = nullptr;
    Close(closing);
}
