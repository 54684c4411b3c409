// Module mode on X11: another program's window, reached through a connection of this
// program's own to the display (the windowing application has none in this mode). Only
// structure and exposure events are asked for on that window, never input: its input
// belongs to the program that owns it. Frames go to it as shared-memory images where
// the display offers them (MIT-SHM), else through the connection, converted straight
// from the surface's codes into the image, once per refresh at most, only when the pixels
// or the colours changed and only while the window is mapped.

#include "platform/host_window.h"

#include "platform/core/display_driver.h"
#include "platform/core/window_system.h"
#include "platform/gdi.h"
#include "platform/message_loop.h"
#include "platform/messages.h"
#include "platform/resource_tables.h"
#include "platform/window.h"

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

// Xlib defines macros (None, Bool, Status, ...) that Qt's headers must not see.
#include "platform/x11/x11_frames.h"

namespace {

// X resource ids have 29 bits; 0 is no window.
constexpr unsigned long LargestWindowId = 0x1FFFFFFF;

// The window manager keeps a window's client size in 16 bits: a larger window is drawn
// into up to this.
constexpr int kLargestClientSize = INT16_MAX;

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
    std::fprintf(stderr, "%s: %s\n", ProgramResources().facts.programName, line.c_str());
}

std::string Hex(unsigned long id) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%lx", id);
    return text;
}

struct HostConnection {
    Display* display = nullptr;
    Window window = 0;
    HWND host = nullptr;  // the record that stands for the other program's window
    HWND shown = nullptr; // the window drawn into it
    X11Frames frames;
    bool exposed = false; // the window needs the last frame again
    bool mapped = true;   // frames are sent only while the window is on the screen
    bool gone = false;    // the window went away while the module started
    std::unique_ptr<X11Watch> events;
    std::unique_ptr<X11Timer> refresh;
    std::unique_ptr<FrameCounter> report;
};

// The one window of another program that this process draws into.
HostConnection* connection = nullptr;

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
    ReportClientSize(c.host, std::clamp(width, 0, kLargestClientSize),
                     std::clamp(height, 0, kLargestClientSize));
    if (!IsWindow(c.shown)) {
        return;
    }
    ResizeSurfaceWindow(c.shown, width, height);
    const EmulatedSurface* surface = WindowSurface(c.shown);
    if (surface != nullptr && !MakeFrameImage(c.frames, surface->Width(), surface->Height())) {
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
        if (TakeFrameCompletion(c.frames, event)) {
            continue;
        }
        if (event.type == ConfigureNotify && event.xconfigure.window == c.window) {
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
    if (c.gone && c.window != 0) {
        // Its destruction may have come before this connection could hear of it.
        c.window = 0;
        if (IsWindow(c.shown)) {
            DestroyWindow(c.shown);
        }
        return;
    }
    const EmulatedSurface* surface = WindowSurface(c.shown);
    // The drawing goes on while the window is off the screen; only its frames wait.
    if (c.window == 0 || !c.mapped || surface == nullptr || !IsWindowVisible(c.shown)) {
        return;
    }
    switch (ShowFrame(c.frames, *surface, c.exposed)) {
    case FrameResult::Shown:
        c.exposed = false;
        break;
    case FrameResult::NotShown:
        break;
    case FrameResult::NoMemory:
        EndShow(c, "no memory for a frame of the window's size");
        break;
    }
}

void Close(HostConnection* c) {
    c->refresh.reset();
    c->events.reset();
    CloseFrames(c->frames);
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

HWND X11OpenHostWindow(const char* windowId, const std::function<void()>& startApplication) {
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
    startApplication();
    auto c = std::make_unique<HostConnection>();
    c->display = XOpenDisplay(nullptr);
    if (c->display == nullptr) {
        SayWhy(std::string("cannot connect to the X display \"") + displayName + "\"");
        return nullptr;
    }
    KeepXErrors();
    c->window = id != 0 ? Window(id) : DefaultRootWindow(c->display);
    // Structure and exposure only: the window's input stays its owner's. Asked for ahead
    // of the window's size, so that a change of size after that look arrives as an event.
    LastXError() = 0;
    XSelectInput(c->display, c->window, StructureNotifyMask | ExposureMask);
    XWindowAttributes attributes;
    if (XGetWindowAttributes(c->display, c->window, &attributes) == 0 || LastXError() != 0) {
        SayWhy("there is no window " + Hex(id) + " on the X display \"" + displayName + "\"");
        XCloseDisplay(c->display);
        return nullptr;
    }
    c->mapped = attributes.map_state != IsUnmapped;
    c->report = GivenX11().frameCounter("cpu");
    c->frames.report = c->report.get();
    std::string why;
    if (!OpenFrames(c->frames, c->display, c->window, attributes, false, &c->gone, &why)) {
        SayWhy("window " + Hex(id) + " has " + why);
        CloseFrames(c->frames);
        XCloseDisplay(c->display);
        return nullptr;
    }
    XSync(c->display, False);
    // A window that went away once it was seen ends the show as its going away later
    // would: the module starts, and its first refresh ends it.
    c->gone = c->gone || LastXError() != 0;
    if (c->gone) {
        SayWhy("the window " + Hex(c->window) + " went away as the module started");
    }

    c->host = AddForeignWindow(std::clamp(attributes.width, 0, kLargestClientSize),
                               std::clamp(attributes.height, 0, kLargestClientSize),
                               attributes.map_state != IsUnmapped);

    HostConnection* open = c.release();
    open->events =
        GivenX11().watchSocket(ConnectionNumber(open->display), [open] { HandleEvents(*open); });
    open->refresh =
        GivenX11().timer(GivenX11().refreshIntervalMs(), true, false, [open] { Refresh(*open); });
    connection = open;
    return open->host;
}

void PresentInHostWindow(HWND window) {
    WindowFacts facts;
    if (connection == nullptr || !ReadWindowFacts(window, &facts) ||
        facts.parent != connection->host) {
        return;
    }
    connection->shown = window;
    connection->exposed = true;
    EraseBackgroundOnce(window);
    connection->refresh->Start();
}

void CloseHostWindow(HWND host) {
    if (connection == nullptr || connection->host != host) {
        return;
    }
    HostConnection* closing = connection;
    connection = nullptr;
    Close(closing);
}
