// What the X11 driver (platform/x11) does for the Qt driver on an X server, in Qt's terms:
// x11_glue.cpp asks the X11 driver for it through platform/x11/x11_driver.h, which declares the
// rest of the X11 driver's parts that the Qt driver uses (module mode, the frames on the saver's
// own X window) and what the Qt driver gives it; the saver's lock is asked for in
// x11_lock.h. A build without it (PLIMORA_X11=OFF) takes platform/qt/without_x11.cpp
// instead, where none of it applies: no window of another program to draw into, no lock
// over the display, the frames through Qt's backing store.
#pragma once

#include <QSize>

// The size of the X server's root window in pixels, or an empty size when the
// application does not run on an X server. Monitors joined by Xinerama rather than
// RandR show Qt only the first of them, while the root window spans them all; it is
// read at each call, so that a changed desktop is seen.
QSize X11RootWindowSize();
