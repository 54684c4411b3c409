// Where a new top-level window opens, in Qt's global logical coordinates: over or beside
// another window, and always whole on the screen where it opens (the window manager's
// rules, platform/core/display_driver.h, on the screens and frames that Qt reports).
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

// The top-left corner of a window of `size` centred over `over` (a window's frame, or a
// screen), moved as little as needed to lie on that screen's free area.
QPoint CentredOver(const QRect& over, const QSize& size);

// The top-left corner of a window of `size` beside `window`: to its right, tops level,
// or to its left where the right has no room on the screen; where neither side has
// room, against the screen's right edge. Always on the screen's free area.
QPoint Beside(const QRect& window, const QSize& size);

// A top-level window's size with its frame, its frame's rectangle, and its move to put
// the frame's top-left corner at `corner`. A window that the windowing system has not
// framed yet (an X window manager frames a window only once it is mapped) is taken to
// get the frame of `like`, a window of the same program that is framed the same way, or
// none; a window without a frame of its own (frameless, or past the window manager)
// has none.
QSize FramedSize(const QWidget* window, const QWidget* like);
QRect FrameRect(const QWidget* window, const QWidget* like);
void MoveFrameTo(QWidget* window, const QPoint& corner, const QWidget* like);
// The window's inside for an outer size (the frame's, as `like` frames it), at least
// empty.
QSize InsideOf(const QWidget* window, const QSize& outer, const QWidget* like);
