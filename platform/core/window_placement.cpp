/*
 * Works out top-left corners from rectangles alone, keeping no state. CentredOver and Beside each
 * choose a preferred corner, and KeptOnArea then has the last word.
 */
#include "platform/core/window_placement.h"

#include <algorithm>

PixelPoint KeptOnArea(const PixelRect& area, PixelPoint corner, int width, int height) {
    // The max must come last: a window 1000 wide on an area from 0 to 800 gets -200 from the min,
    // then 0.
    corner.x = std::max(area.x, std::min(corner.x, area.x + area.width - width));
    corner.y = std::max(area.y, std::min(corner.y, area.y + area.height - height));
    return corner;
}

PixelPoint CentredOver(const PixelRect& over, int width, int height, const PixelRect& area) {
    const PixelPoint corner{over.x + (over.width - width) / 2, over.y + (over.height - height) / 2};
    return KeptOnArea(area, corner, width, height);
}

PixelPoint Beside(const PixelRect& window, int width, int height, const PixelRect& area) {
    const int windowRight = window.x + window.width; // the first column after it
    const int areaRight = area.x + area.width;
    PixelPoint corner{0, window.y};
    // An exact fit counts: 492 + 8 + 300 on an area ending at 800 opens at 500.
    if (windowRight + kGapBeside + width <= areaRight) {
        corner.x = windowRight + kGapBeside;
    } else if (window.x - kGapBeside - width >= area.x) {
        corner.x = window.x - kGapBeside - width;
    } else {
        corner.x = areaRight - width;
    }
    return KeptOnArea(area, corner, width, height);
}
