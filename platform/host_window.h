// Module mode: the saver drawn into a window of another program, the way a screen-saver
// daemon runs its modules. The daemon owns that window, its input and the locking; the
// program only draws, follows the window's size and ends when it is told to.
#pragma once

#include "platform/types.h"

// Whether the environment names a window to draw into (XSCREENSAVER_WINDOW is set and
// not empty).
BOOL HostWindowInEnvironment();

// Opens the window to draw into: the one whose id the text gives (decimal, or
// hexadecimal after "0x"), or for a null text the one that XSCREENSAVER_WINDOW names,
// or where that is not set the screen's root window. The answer is a handle whose
// client rectangle is that window's size, to be the parent of one WS_CHILD window that
// is then drawn into it at its size; it takes no input, and follows the window's size
// changes by re-making its surface, erasing it and sending WM_SIZE. When the window goes
// away, the child is destroyed. Null, after one line on the error output, for a text
// that is not an id, a window that does not exist, no display to connect to, or a
// display whose pixels cannot be written.
HWND OpenHostWindow(const char* windowId);

// SIGTERM and SIGINT wait (blocked) from now until DestroyWindowOnTermination takes them
// over, so that one arriving while the program starts is handled as any later one, not
// by ending the process where it stands. Called first thing, while the program has only
// its one thread (threads started later take the blocked set with them, which leaves the
// signals to this one).
void HoldTerminationSignals();

// From now on SIGTERM and SIGINT destroy the window (its procedure gets WM_DESTROY)
// from the message loop, instead of ending the process where it stands; signals held
// until now are let through, and arrive as that. 0 when the signals cannot be taken
// over (held ones then stay held).
BOOL DestroyWindowOnTermination(HWND window);
