// Where one window cannot reach over several outputs (a Wayland compositor puts each
// surface on one output), a window that covers the desktop is shown as one full-screen
// surface on each output instead, each showing the part of the window's surface that
// lies on that output. Internal to the platform layer.
#pragma once

#include <vector>

// A rectangle of device pixels.
struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool Empty() const { return width <= 0 || height <= 0; }
    bool operator==(const PixelRect&) const = default;
};

// What one output shows of a window: `output`, the output's rectangle in desktop
// coordinates, and `source`, the window's surface pixel shown at the output's top-left
// corner. The output's pixels beyond the surface are black.
struct OutputPart {
    PixelRect output;
    int sourceX = 0, sourceY = 0;
    bool operator==(const OutputPart&) const = default;
};

// The parts of a window at `window` (desktop coordinates) that the outputs show, in the
// outputs' order; an output of no size shows nothing and has no part. An output beside
// the window (the desktop grew and the window has not yet followed) shows black.
std::vector<OutputPart> OutputParts(const PixelRect& window, const std::vector<PixelRect>& outputs);
