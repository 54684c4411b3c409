/*
 * Checks that the screen's reported palette size follows PLIMORA_PALETTE_SIZE, and separately
 * which texts count as a size.
 */
#include "platform/core/emulated_display.h"
#include "platform/display_testing.h"

#include <gtest/gtest.h>

#include <cstdlib>

// Run once with PLIMORA_PALETTE_SIZE=64 (see CMakeLists.txt); by hand without it.
TEST(DisplayEnvironment, PaletteSizeComesFromTheEnvironment) {
    const char* text = std::getenv("PLIMORA_PALETTE_SIZE");
    int expected = text ? EmulatedDisplay::PaletteSizeFromText(text) : 256;
    HDC dc = GetDC(nullptr);
    // A text that parses to -1 must leave 256, as an unset variable does; 0 is a valid size and
    // stays 0.
    EXPECT_EQ(GetDeviceCaps(dc, SIZEPALETTE), expected < 0 ? 256 : expected);
    ReleaseDC(nullptr, dc);
}

// The test above takes its expectation from this same parser, so the accepted range, 0 to 32767,
// is pinned down here.
TEST(DisplayEnvironment, OnlyAPlainNumberInRangeCounts) {
    struct Case {
        const char* text;
        int size;
    } cases[] = {{"64", 64},
                 {"0", 0},
                 {"32767", 32767},
                 {"256", 256},
                 {nullptr, -1},
                 {"", -1},
                 {"abc", -1},
                 {"-5", -1},
                 {"32768", -1},
                 {"64x", -1},
                 {"99999999999999999999", -1}};
    for (const Case& c : cases)
        EXPECT_EQ(EmulatedDisplay::PaletteSizeFromText(c.text), c.size)
            << (c.text ? c.text : "null");
}
