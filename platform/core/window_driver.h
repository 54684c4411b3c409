// What the window manager asks of the driver that carries its windows out on a
// windowing system. The driver installs its operations when it starts; while none is
// installed (the window manager on its own, as in its tests) each operation does
// nothing and answers 0. Internal to the platform layer.
#pragma once

#include "platform/window.h"

struct WindowDriver {
    // Shows the cursor over the program's windows; answers the one shown before.
    HCURSOR (*setCursor)(HCURSOR cursor) = nullptr;
    // The window's title (its record's) has changed: a native top-level window shows it.
    void (*titleChanged)(HWND window) = nullptr;

    // ---- native windows: made, shown, placed, focused as the window manager decides ----
    // Makes the native window of a new record (its style, title and owner or parent are
    // the record's): at x, y (screen coordinates; a child's in its parent's client area)
    // at that size, or sized only and placed by the windowing system; one that covers
    // the screen is shown full-screen and takes the keyboard and the pointer. Not asked
    // for a window drawn into another program's window.
    void (*makeWindow)(HWND window, const WNDCLASS& windowClass, int x, int y, int width,
                       int height, bool placedByWindowManager, bool coversScreen) = nullptr;
    // A window is being destroyed: its native window lets the keyboard and pointer go.
    void (*releaseInput)(HWND window) = nullptr;
    // The window's record is about to go: its native window goes too, except where it
    // goes with its parent's (`withParent`), and module mode lets another program's
    // window go.
    void (*retireWindow)(HWND window, bool withParent) = nullptr;
    // Shows or hides the native window; one shown with `raise` comes to the top and is
    // activated (RaisedAsShown decides).
    void (*showWindow)(HWND window, bool show, bool raise) = nullptr;
    // Module mode: starts showing a window in the other program's window it is drawn into.
    void (*presentInHost)(HWND window) = nullptr;
    // The window was enabled or disabled: what its native window does (EnableChangeOf
    // decides).
    void (*enableChanged)(HWND window, const struct EnableChange& change) = nullptr;
    // Raises and activates a shown native top-level window.
    void (*activateWindow)(HWND window) = nullptr;
    // Asks, once the windowing system's current event is handled, for the activation of
    // a window that refused to let it go (MayTakeActivationBack decides).
    void (*retakeActivation)(HWND window) = nullptr;
    // Moves the native keyboard focus into the window, activating its native top-level
    // window first when `activate`.
    void (*focusWindow)(HWND window, bool activate) = nullptr;
    // The window's outer rectangle in screen coordinates; false when it has no native
    // window.
    bool (*windowRect)(HWND window, RECT* rect) = nullptr;
    // Moves the native window to that outer rectangle; false when it has none.
    bool (*moveWindow)(HWND window, int x, int y, int width, int height) = nullptr;
    // The screens as the windowing system reports them.
    void (*screens)(struct ScreenLayout* layout) = nullptr;
    // The system menu's Close was greyed or enabled again (the record's closeGrayed).
    void (*closeGreyingChanged)(HWND window) = nullptr;
};

// The screens in device pixels: the primary screen's size, the virtual desktop (the
// rectangle that holds every screen) in screen coordinates, the primary screen's
// top-left corner at 0,0, and how many device pixels one logical pixel takes. Without
// a driver, one screen of the smallest size the old desktop ran on.
struct ScreenLayout {
    int primaryWidth = 640;
    int primaryHeight = 480;
    int desktopX = 0;
    int desktopY = 0;
    int desktopWidth = 640;
    int desktopHeight = 480;
    double deviceRatio = 1.0;
};

// What the native window of a window enabled or disabled does. A control looks it (greyed
// when disabled); a top-level window keeps its look (the layer refuses the input of a
// disabled one instead). A window that covers the screen takes the pointer as it is
// enabled, and lets it go as it is disabled (for a modal window of its own, which takes
// its own clicks).
struct EnableChange {
    enum class Pointer { Kept, Grabbed, Released };
    bool enabled = true;
    bool looksIt = false;
    Pointer pointer = Pointer::Kept;
};
EnableChange EnableChangeOf(HWND window, bool enabled);
// Whether a window shown comes to the top and is activated by the driver: a top-level
// dialog, message box or window that covers the screen; an ordinary window of a class is
// left to the windowing system, and a control to its dialog.
bool RaisedAsShown(HWND window);

// Replaces the installed operations; an operation left null does nothing.
void InstallWindowDriver(const WindowDriver& driver);

// The installed driver's operations, for the window manager's own use.
HCURSOR DriverSetCursor(HCURSOR cursor);
void DriverTitleChanged(HWND window);

// The native side of windows (each does nothing without a driver; the questions answer
// false, and the screens the layout's defaults).
void DriverMakeWindow(HWND window, const WNDCLASS& windowClass, int x, int y, int width, int height,
                      bool placedByWindowManager, bool coversScreen);
void DriverReleaseInput(HWND window);
void DriverRetireWindow(HWND window, bool withParent);
void DriverShowWindow(HWND window, bool show, bool raise);
void DriverPresentInHost(HWND window);
void DriverEnableChanged(HWND window, const EnableChange& change);
void DriverActivateWindow(HWND window);
void DriverRetakeActivation(HWND window);
void DriverFocusWindow(HWND window, bool activate);
bool DriverWindowRect(HWND window, RECT* rect);
bool DriverMoveWindow(HWND window, int x, int y, int width, int height);
ScreenLayout DriverScreens();
void DriverCloseGreyingChanged(HWND window);
