// Windows that Qt cannot paint on the screen: on a display of fewer than 15 bits a pixel
// (an 8-bit colour table) Qt's backing stores hold no pixels, its painters there are
// never active, and a widget that paints regardless (a field's cursor) brings the
// program down. There the layer draws the dialogs, the message boxes, the help window
// and Qt's pop-ups itself: Qt's own painting of them is dropped, and whenever Qt would
// have painted them (a change, an exposure, a new size) their picture is rendered into
// an image and put on their native window through the X11 driver. Everything else about
// them (the window manager, focus, keys, clicks) stays Qt's; on any other screen nothing
// of this applies.
#pragma once

class QWidget;

// Whether Qt paints widgets on the primary screen itself.
bool QtPaintsScreen();
// Whether the layer can show its windows at all: Qt paints them, or the layer draws them.
bool WindowsShowable();
// Has the layer draw this top-level widget from now on where Qt cannot; nothing elsewhere.
void DrawWhereQtCannot(QWidget* window);
