// The locker's X connections. One that the X server ends (XKillClient, XKB's
// Ctrl+Alt+KP_Multiply) is no reason to end the locker, as Xlib's default would, and with
// it the lock: the connection is marked lost, Xlib's calls on it return at once, and the
// locker opens another.
#pragma once

#include <X11/Xlib.h>

// Opens the display that the environment names; `*lost` becomes true once the server ends
// the connection (which XCloseDisplay still closes). Null where it cannot be opened.
Display* OpenConnection(bool* lost);
