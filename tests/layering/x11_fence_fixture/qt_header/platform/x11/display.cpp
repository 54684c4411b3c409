// Asks Qt itself for the display.
#include <QGuiApplication>

#include <X11/Xlib.h>
