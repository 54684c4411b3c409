// Where a new top-level window opens over or beside another, whole on the screen where it
// opens: the rules of the window manager for a message box over its owner and the help
// window beside its dialog. The driver gives the rectangles (with the windows' frames)
// and the free area of the screen (without panels) under the window it opens over.
// Internal to the platform layer.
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
// The top-left corner of a window of `width` x `height` centred over `over` (a window, or
// a screen), kept on `area`.
PixelPoint CentredOver(const PixelRect& over, int width, int height, const PixelRect& area);
// The top-left corner of a window of `width` x `height` beside `window`: to its right,
// tops level, or to its left where the right has no room on `area`; where neither side
// has room, against the area's right edge. Kept on `area`.
PixelPoint Beside(const PixelRect& window, int width, int height, const PixelRect& area);
