// What the Qt driver gives the X11 driver, so that the X11 driver needs nothing of Qt's:
// the application started, a socket watched and a timer run on Qt's event loop, the
// frames counted, and the graphics processor's presenter on an X window. The Qt driver
// hands them over as the application starts (GiveX11), before any frame goes to an X
// window; module mode is handed the application's start itself, as it opens.
#pragma once

#include "platform/core/frame_converter.h"
#include "platform/types.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class EmulatedSurface;
class FrameCounter;

// A socket watched on the event loop: `readable` runs whenever it has something to read,
// until this is destroyed.
class X11Watch {
  public:
    virtual ~X11Watch() = default;
};

// A timer on the event loop, to the millisecond, run at its interval from Start on (Start
// again begins the interval anew) until it is destroyed.
class X11Timer {
  public:
    virtual ~X11Timer() = default;
    virtual void Start() = 0;
};

// The graphics processor's presenter on an X window.
class X11Gl {
  public:
    virtual ~X11Gl() = default;
    // Draws the surface at the window's top left and swaps; false where it cannot.
    virtual bool Present(const EmulatedSurface& surface) = 0;
    virtual uint64_t BytesSent() const = 0;
};

struct X11Given {
    std::function<std::unique_ptr<X11Watch>(int socket, std::function<void()> readable)>
        watchSocket;
    std::function<std::unique_ptr<X11Timer>(int intervalMs, std::function<void()> due)> timer;
    // The period at which frames are checked for changes: one refresh of the screen.
    std::function<int()> refreshIntervalMs;
    // The counts of a presenter of that name (PLIMORA_PRESENT_STATS).
    std::function<std::unique_ptr<FrameCounter>(const char* presenter)> frameCounter;
    // Null, with the reason in `why`, where the display offers no EGL or no context for
    // the window's visual; `display` is the window's Xlib connection. Without
    // `takeSoftware`, a software renderer is refused as soon as its name is known, and
    // `software` set.
    std::function<std::unique_ptr<X11Gl>(void* display, unsigned long window,
                                         unsigned long visualId, bool takeSoftware, bool* software,
                                         std::string* why)>
        openGl;
    // Whether a context of no window (surfaceless, or a pbuffer) has a software renderer.
    std::function<bool()> windowlessGlIsSoftware;
};

void GiveX11(X11Given given);

// Module mode (platform/host_window.h): OpenHostWindow, which starts the application with
// `startApplication` once the window to draw into is known.
HWND X11OpenHostWindow(const char* windowId, const std::function<void()>& startApplication);

// Saver mode on X11: the frames put straight on the widget's own X window from a
// shared-memory image, through a connection of their own, as module mode puts its
// frames on the daemon's window; no backing store between. The X11 driver gives it
// (platform/x11/x11_frames.cpp); without that driver there is none.
struct X11WindowOutput;
struct X11WindowOutputDeleter {
    void operator()(X11WindowOutput* output) const;
};
using X11WindowOutputPtr = std::unique_ptr<X11WindowOutput, X11WindowOutputDeleter>;
// Null where the display cannot be reached or the window's visual is not drawn into. The
// frames put are counted in `report`. On a display with a writable colour table the
// window's own is installed, and with `coversScreen` installed again whenever another
// program's takes its place.
X11WindowOutputPtr OpenX11WindowOutput(unsigned long window, FrameCounter* report,
                                       bool coversScreen);
// Puts the surface's frame when it changed, or `again` (the window was exposed).
FrameResult ShowOnX11Window(X11WindowOutput& output, const EmulatedSurface& surface, bool again);

// Module mode (platform/x11/x11_host.cpp): starts showing such a window in the other program's
// window, erasing it first, once; ends the connection to the other program's window
// when its record is destroyed.
void PresentInHostWindow(HWND window);
void CloseHostWindow(HWND host);

// The size of the X server's root window in pixels on `display` (an Xlib connection);
// false without a display, or where it cannot be read.
bool X11RootSize(void* display, int* width, int* height);
