// Screen-covering host windows (the saver's) and the windows they own, on any display.
// Over such a window nothing of Qt's is modal: the keys that reach the covering window's
// surface are routed to the dialog's focus by the queue, and Qt would block them.
#pragma once

#include "platform/types.h"

class HostWindow;

// The window's host widget when it is a top-level window that covers the screen, or null.
HostWindow* CoveringHost(HWND window);
// The covering window that a window belongs to, itself or through its owners, or null
// (the window manager's CoveringOwnerOf).
HWND CoveringOwner(HWND window);
// Refuses the input of the disabled windows that a covering window owns (a prompt while
// its notice is up), in place of Qt's modality; from the first call on.
void RefuseDisabledInput();
