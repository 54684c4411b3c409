// The X11 driver may.
#include <X11/Xlib.h>
