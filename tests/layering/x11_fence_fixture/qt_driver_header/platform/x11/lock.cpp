// Reaches back into the Qt driver for its widgets.
#include "platform/qt/host_window.h"

#include <X11/Xlib.h>
