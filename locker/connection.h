// The locker's X connections. One that the X server ends (XKillClient, XKB's
// Ctrl+Alt+KP_Multiply) is no reason to end the locker, as Xlib's default would, and with
// it the lock: the connection is marked lost, Xlib's calls on it return at once, and the
// locker opens another.
#pragma once

#include <X11/Xlib.h>

// Opens the display that the environment names; `*lost` becomes true once the server ends
// the connection (which XCloseDisplay still closes). Null where it cannot be opened.
Display* OpenConnection(bool* lost);

// The size of `root` (a screen's root window): every monitor's (with Xinerama the screen's
// own size that the connection reports is the first monitor's alone).
void RootSize(Display* display, Window root, unsigned* width, unsigned* height);

// What each connection lies over a screen with: an override-redirect window in `parent`
// of the size of `screen`'s root window, hearing `events`, its background black (so that
// it is black from the moment it is mapped, and wherever nothing is drawn), with `cursor`
// (or the parent's, for None). Unmapped; 0 where it cannot be made.
Window MakeBlackWindow(Display* display, int screen, Window parent, long events, Cursor cursor);
