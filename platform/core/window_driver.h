// What the window manager asks of the driver that carries its windows out on a
// windowing system. The driver installs its operations when it starts; while none is
// installed (the window manager on its own, as in its tests) each operation does
// nothing and answers 0. Internal to the platform layer.
#pragma once

#include "platform/window.h"

struct WindowDriver {
    // Destroys the window: WM_DESTROY, its children, its timers, its native window.
    // Destroying is the driver's for as long as window creation is.
    BOOL (*destroyWindow)(HWND window) = nullptr;
    // Shows the cursor over the program's windows; answers the one shown before.
    HCURSOR (*setCursor)(HCURSOR cursor) = nullptr;
    // The window's title (its record's) has changed: a native top-level window shows it.
    void (*titleChanged)(HWND window) = nullptr;
};

// Replaces the installed operations; an operation left null does nothing.
void InstallWindowDriver(const WindowDriver& driver);

// The installed driver's operations, for the window manager's own use.
BOOL DriverDestroyWindow(HWND window);
HCURSOR DriverSetCursor(HCURSOR cursor);
void DriverTitleChanged(HWND window);
