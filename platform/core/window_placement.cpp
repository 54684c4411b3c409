/*
 * Works out top-left corners for new windows by arithmetic alone, keeping no state. Centring puts
 * each axis through one 16-bit helper, and clamping to an area is a separate last step, which
 * placing beside a window shares.
 */
#include "platform/core/display_driver.h"

#include "platform/window.h"

#include <algorithm>

PixelPoint KeptOnArea(const PixelRect& area, PixelPoint corner, int width, int height) {
    // The outer max wins when the window is too large: width 120 on an area from 0 to 100 gives
    // min -20, then 0.
    corner.x = std::max(area.x, std::min(corner.x, area.x + area.width - width));
    corner.y = std::max(area.y, std::min(corner.y, area.y + area.height - height));
    return corner;
}

namespace {

// One coordinate of the centred corner: (first + last) / 2 + (-size) / 2, each sum and
// difference a 16-bit value, each half truncated toward zero.
int CentredCoordinate(int first, int extent, int size) {
    const int16_t sum = int16_t(first + first + extent);
    const int16_t negativeSize = int16_t(-size);
    // Halving separately matters for odd sizes: extent 100 from 0 and size 51 give 50 - 25 = 25,
    // where (100 - 51) / 2 would give 24.
    return int16_t(sum / 2 + negativeSize / 2);
}

} // namespace

PixelPoint CentredOver(const PixelRect& over, int width, int height) {
    return PixelPoint{CentredCoordinate(over.x, over.width, width),
                      CentredCoordinate(over.y, over.height, height)};
}

PixelPoint CentredOver(const PixelRect& over, int width, int height, const PixelRect& area) {
    return KeptOnArea(area, CentredOver(over, width, height), width, height);
}

POINT CentredCorner(const RECT& over, int width, int height) {
    const PixelRect rect{over.left, over.top, over.right - over.left, over.bottom - over.top};
    const PixelPoint corner = CentredOver(rect, width, height);
    return POINT{int16_t(corner.x), int16_t(corner.y)};
}

PixelPoint Beside(const PixelRect& window, int width, int height, const PixelRect& area) {
    const int windowRight = window.x + window.width; // the first column after it
    const int areaRight = area.x + area.width;
    PixelPoint corner{0, window.y};
    if (windowRight + kGapBeside + width <= areaRight) {
        corner.x = windowRight + kGapBeside;
    } else if (window.x - kGapBeside - width >= area.x) {
        corner.x = window.x - kGapBeside - width;
    } else {
        // This may overlap the window.
        corner.x = areaRight - width;
    }
    // Still needed after a side is chosen, since the window's top may put the corner too high or
    // low.
    return KeptOnArea(area, corner, width, height);
}
