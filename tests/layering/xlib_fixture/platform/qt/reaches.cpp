// A driver file of the Qt driver that reaches for Xlib itself.
#include <X11/Xlib.h>
