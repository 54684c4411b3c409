// What the X11 driver (platform/x11) does for the Qt driver on an X server, in Qt's terms
// (x11_glue.cpp asks the X11 driver through x11_given.h). A build
// without it (PLIMORA_X11=OFF) takes platform/qt/without_x11.cpp instead, where none of
// it applies: no window of another program to draw into, no lock over the display, the
// frames through Qt's backing store. The X11 driver's other parts are declared where
// the Qt driver uses them: the saver's lock in x11_lock.h, module mode in qt_platform.h
// and platform/host_window.h, the frames on the saver's own X window in host_window.h.
#pragma once

#include <QSize>

// The size of the X server's root window in pixels, or an empty size when the
// application does not run on an X server. Monitors joined by Xinerama rather than
// RandR show Qt only the first of them, while the root window spans them all; it is
// read at each call, so that a changed desktop is seen.
QSize X11RootWindowSize();
