// The saver's lock on an X server. While the saver runs, its window, the password prompt
// and the wrong-password notice bypass the window manager, stay above every other
// window, and the keyboard and the pointer stay grabbed, prompt included. The Qt driver
// asks for it here; the X11 driver keeps it (platform/x11/x11_lock.cpp), and a build
// without that driver has none (platform/qt/without_x11.cpp).
#pragma once

#include "platform/types.h"

class QIcon;

// Whether the program runs on an X server, where the lock applies.
bool LockingDisplay();
// Whether the window belongs to the lock: a screen-covering host window (the saver's) on
// an X server, or a window owned, directly or through other windows, by one.
bool PartOfLock(HWND window);
// The icon of the covering window that a window of the lock belongs to.
QIcon LockIcon(HWND window);

// The lock of a covering window, from the moment it is on the screen until it goes.
void StartLock(HWND saver);
void StopLock(HWND saver);
// The layer moved a window of the lock itself (MoveWindow): it stays there from now on.
void LockPlaced(HWND window);
