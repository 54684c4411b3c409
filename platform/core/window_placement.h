// Where a new top-level window opens over or beside another, whole on the screen where it
// opens: the rules of the window manager for a window centred over another (a message box
// over its owner, a dialog over its owner) and the help window beside its dialog. The driver gives
// the rectangles (with the windows' frames) and the free area of the screen (without panels) under
// the window it opens over. Internal to the platform layer.
#pragma once

#include "platform/core/output_parts.h" // PixelRect

struct PixelPoint {
    int x = 0, y = 0;
    bool operator==(const PixelPoint&) const = default;
};

// The gap between a window and one opened beside it.
constexpr int kGapBeside = 8;

// A top-left corner moved as little as needed for a window of `width` x `height` to lie
// on `area`; a window larger than the area keeps its top-left corner on it.
PixelPoint KeptOnArea(const PixelRect& area, PixelPoint corner, int width, int height);
// The top-left corner of a window of `width` x `height` centred over `over` (a window's
// frame, or a screen): the middle of `over` (its two edges' sum halved) less half the
// window's size, in the 16-bit coordinates of the old desktop's rectangles, each sum and
// difference wrapping in 16 bits and each half truncated toward zero. The one centring
// rule: a dialog over its owner (CentredCorner, platform/window.h) and a message box over
// its owner or the screen take their places by it.
PixelPoint CentredOver(const PixelRect& over, int width, int height);
// The same corner, kept on `area`.
PixelPoint CentredOver(const PixelRect& over, int width, int height, const PixelRect& area);
// The top-left corner of a window of `width` x `height` beside `window`: to its right,
// tops level, or to its left where the right has no room on `area`; where neither side
// has room, against the area's right edge. Kept on `area`.
PixelPoint Beside(const PixelRect& window, int width, int height, const PixelRect& area);
