// Where a new top-level window opens, in Qt's global logical coordinates: over or beside
// another window, and always whole on the screen where it opens.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// The top-left corner of a window of `size` centred over `over` (a window's frame, or a
// screen), moved as little as needed to lie on that screen's free area.
QPoint CentredOver(const QRect& over, const QSize& size);

// The top-left corner of a window of `size` beside `window`: to its right, tops level,
// or to its left where the right has no room on the screen; where neither side has
// room, against the screen's right edge. Always on the screen's free area.
QPoint Beside(const QRect& window, const QSize& size);
