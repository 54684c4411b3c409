// The X11 driver's interface, all that the Qt driver includes of it: what the X11 driver
// does on an X server (module mode, the frames put on the saver's own X window, the
// saver's lock over the display, the root window's size), and what the Qt driver gives it
// so that it needs nothing of Qt's (GiveX11: the event loop's socket watches, timers and
// later work, the frames counted, the graphics processor's presenter on an X window, and
// for the lock its windows, their places, the desktop and the keyboard grab). The Qt
// driver hands them over as the application starts, before any frame goes to an X
// window; module mode is handed the application's start itself, as it opens. The X11
// driver never calls the Qt driver.
#pragma once

#include "platform/core/display_driver.h"
#include "platform/types.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class EmulatedSurface;
class FrameCounter;

// A socket watched on the event loop: `readable` runs whenever it has something to read,
// until this is destroyed.
class X11Watch {
  public:
    virtual ~X11Watch() = default;
    virtual void SetEnabled(bool enabled) = 0;
};

// A timer on the event loop, run at its interval (or once) from Start on (Start again
// begins the interval anew) until it is stopped or destroyed.
class X11Timer {
  public:
    virtual ~X11Timer() = default;
    virtual void Start() = 0;
    // Starts it with another interval.
    virtual void StartIn(int intervalMs) = 0;
    virtual void Stop() = 0;
    virtual bool Active() const = 0;
};

// A rectangle of Qt's logical pixels on the desktop.
struct X11Place {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const X11Place&) const = default;
};

// A window of the lock: its record, its X window, where it is.
struct X11LockWindow {
    HWND handle = nullptr;
    unsigned long id = 0;
    X11Place where;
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
    // A timer to the millisecond where `precise`, else within Qt's coarse margin.
    std::function<std::unique_ptr<X11Timer>(int intervalMs, bool precise, bool once,
                                            std::function<void()> due)>
        timer;
    // Runs `work` from the event loop, once.
    std::function<void(std::function<void()> work)> later;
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

    // The lock's (x11_lock.h). Qt's own connection to the X server (an Xlib Display), or
    // null.
    std::function<void*()> display;
    // Whether Qt's screens are named after XWayland.
    std::function<bool()> screensOfXWayland;
    // The saver's covering window (its X window made where it has none yet); false where
    // the saver has none.
    std::function<bool(HWND saver, X11LockWindow* window)> saverWindow;
    // The visible dialogs and message boxes of the lock that have an X window, lowest first.
    std::function<std::vector<X11LockWindow>(HWND saver)> lockDialogs;
    // Moves and sizes a window of the lock (its widget).
    std::function<void(HWND window, const X11Place& where)> place;
    // The desktop, and the primary screen (false where there is none).
    std::function<X11Place()> desktop;
    std::function<bool(X11Place* screen)> primaryScreen;
    // Logical pixels to device pixels.
    std::function<int(int logical)> toDevice;
    // Qt sends every key to the saver window's widget (grabbed again where it is not).
    std::function<void(HWND saver)> grabKeyboard;
    // Makes the saver's covering window anew, after another program destroyed it.
    std::function<void(HWND saver)> remake;

    // A locker's drawing (platform/locker_link.h): the input that the locker passed down,
    // as the X server reported it to the locker. A key: its symbol, the character it types
    // (a Unicode code point; 0 for none), the modifiers' state, its key code and time. The
    // pointer: `button` 0 for a move, else the button pressed or released, at x, y on the
    // root window.
    std::function<void(HWND saver, bool press, unsigned long symbol, unsigned character,
                       unsigned state, unsigned code, unsigned long time)>
        forwardKey;
    std::function<void(HWND saver, unsigned button, bool press, int x, int y, unsigned state)>
        forwardPointer;
};

void GiveX11(X11Given given);
// What the Qt driver gave.
const X11Given& GivenX11();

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

// Windows that Qt cannot paint (x11_pictures.cpp): on a visual of fewer than 15 bits a
// pixel (an 8-bit colour table) Qt's backing store holds no pixels, so the Qt driver
// renders such a window's picture and has it put here, each colour as the nearest that
// the screen shows. Whether pictures can be put on the display's windows at all.
bool X11ShowsPictures();
// Puts `width` x `height` pixels of 0xRRGGBB (rows `rowPixels` apart) at the window's top
// left, cut to its size; false where the window is gone or the picture cannot be made.
bool ShowPictureOnX11Window(unsigned long window, const uint32_t* pixels, int width, int height,
                            size_t rowPixels);

// Module mode (platform/x11/x11_host.cpp): starts showing such a window in the other program's
// window, erasing it first, once; ends the connection to the other program's window
// when its record is destroyed.
void PresentInHostWindow(HWND window);
void CloseHostWindow(HWND host);

// The size of the X server's root window in pixels on `display` (an Xlib connection);
// false without a display, or where it cannot be read.
bool X11RootSize(void* display, int* width, int* height);

// The lock of a covering window on an X server (x11_lock.h asks for it): kept from Start
// until Stop; the saver whose lock it is, or null; a window of the lock that the layer
// placed stays there.
void X11StartLock(HWND saver);
void X11StopLock(HWND saver);
HWND X11LockSaver();
void X11LockPlaced(HWND window, const X11Place& where);

// A locker's drawing (x11_drawing_link.cpp): listens to the locker from the lock's start
// on, passes its input up (forwardKey, forwardPointer), tells it of every second alive and
// of the first frame shown; ends the process once the locker is gone.
void X11StartDrawingLink(HWND saver);
void X11DrawingFrameShown();
