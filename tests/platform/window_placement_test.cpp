/*
 * Checks the arithmetic that gives a window its top-left corner, from tables of rectangles and
 * expected corners. Two tests cover centring, first held inside an area and then without one, and
 * the last covers placing one window beside another. Each loop names its row with SCOPED_TRACE, so
 * a failure says which case broke while the rest still run.
 */
#include "platform/core/display_driver.h"

#include "platform/window.h"

#include <gtest/gtest.h>

namespace {

// A 1024x768 screen whose free area leaves a 32-pixel panel at the bottom, and a second
// one of 800x600 to its left.
constexpr PixelRect kArea{0, 0, 1024, 736};
constexpr PixelRect kLeftArea{-800, 0, 800, 600};

TEST(WindowPlacement, CentredOverTheOwnerOrTheScreenAndKeptWhole) {
    struct Case {
        const char* what;
        PixelRect over, area;
        int width, height;
        PixelPoint corner;
    };
    // The middle is found first, then pulled into the area: at the bottom y is (650 + 750) / 2 -
    // 75 = 625, but 736 - 150 allows only 586. When the size exceeds the area, the left and top
    // edges win over the right and bottom ones.
    const Case cases[] = {
        {"over a window", {100, 100, 400, 300}, kArea, 200, 100, {200, 200}},
        {"over the screen", {0, 0, 1024, 768}, kArea, 300, 120, {362, 324}},
        {"an odd size rounds to the left and up", {0, 0, 101, 101}, kArea, 50, 50, {25, 25}},
        {"over a window at the left edge", {-150, 50, 200, 100}, kArea, 300, 100, {0, 50}},
        {"over a window at the bottom, off the panel",
         {600, 650, 300, 100},
         kArea,
         200,
         150,
         {650, 586}},
        {"over a window at the right edge", {900, 100, 200, 100}, kArea, 300, 100, {724, 100}},
        {"larger than the area: its corner on it", {0, 0, 1024, 768}, kArea, 1200, 900, {0, 0}},
        {"on the screen to the left", {-700, 100, 400, 300}, kLeftArea, 200, 100, {-600, 200}},
        {"an odd size over an even one: the middle less half the size, each halved",
         {100, 50, 400, 400},
         kArea,
         231,
         150,
         {185, 175}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CentredOver(c.over, c.width, c.height, c.area), c.corner);
    }
}

// The rule itself, wherever the corner falls: the middle of `over` (its edges' sum
// halved) less half the size, in 16-bit coordinates, each half truncated toward zero; a
// dialog over its owner (CentredCorner, in screen rectangles) takes the same corner.
TEST(WindowPlacement, CentringHalvesSixteenBitSumsTowardZero) {
    struct Case {
        const char* what;
        PixelRect over;
        int width, height;
        PixelPoint corner;
    };
    // The wrapping row: 20000 + 30000 = 50000 becomes -15536 in 16 bits, half is -7768, less 50
    // gives -7818. In the negative row -301 / 2 is -150, so x is -200; rounding down would give
    // -201.
    const Case cases[] = {
        {"the owner's frame", {100, 50, 400, 400}, 231, 150, {185, 175}},
        {"left of and above the screen: toward zero, not down",
         {-301, -100, 301, 100},
         101,
         51,
         {-200, -75}},
        {"a sum past 16 bits wraps", {20000, 0, 10000, 100}, 100, 50, {-7818, 25}},
        {"larger than what it is centred over", {0, 0, 100, 100}, 300, 301, {-100, -100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CentredOver(c.over, c.width, c.height), c.corner);
        // RECT holds edges, not a size, so the far ones are added up here. Each edge fits 16 bits;
        // only their sum may wrap.
        const RECT over{int16_t(c.over.x), int16_t(c.over.y), int16_t(c.over.x + c.over.width),
                        int16_t(c.over.y + c.over.height)};
        const POINT corner = CentredCorner(over, c.width, c.height);
        EXPECT_EQ(corner.x, c.corner.x);
        EXPECT_EQ(corner.y, c.corner.y);
    }
}

TEST(WindowPlacement, BesideToTheRightElseToTheLeftElseAgainstTheRightEdge) {
    struct Case {
        const char* what;
        PixelRect window;
        int width, height;
        PixelPoint corner;
    };
    // The gap is 8 pixels: 100 + 300 + 8 = 408, and a width of 616 ends exactly at 1024, which
    // still counts as room. On the left, 600 - 8 - 592 = 0 just fits.
    const Case cases[] = {
        {"room on the right", {100, 100, 300, 200}, 400, 300, {408, 100}},
        {"just room on the right", {100, 100, 300, 200}, 616, 300, {408, 100}},
        {"no room on the right: to the left", {600, 100, 300, 200}, 400, 300, {192, 100}},
        {"just room on the left", {600, 100, 300, 200}, 592, 300, {0, 100}},
        {"room on neither side", {300, 100, 400, 200}, 400, 300, {624, 100}},
        {"wider than the area", {300, 100, 400, 200}, 1100, 300, {0, 100}},
        {"level, but kept above the panel", {100, 600, 300, 100}, 400, 300, {408, 436}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Beside(c.window, c.width, c.height, kArea), c.corner);
    }
}

} // namespace
