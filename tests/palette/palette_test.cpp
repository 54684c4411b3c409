#include "palette/palette.h"

#include "pattern/renderer.h"
#include "platform/memory.h"
#include "tests/support/engine_state.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

class Palette : public EngineTest {
  protected:
    void Build(int paletteSize = 256) {
        DisplayTesting::SetPaletteSize(paletteSize);
        OpenWindow(64, 48);
        BuildPalette(SaverWindow);
    }
    const PALETTEENTRY& Entry(int k) const { return PaletteState.PaletteRecord->palPalEntry[k]; }
};

TEST_F(Palette, WorkedExample) {
    Build(); // seed 1; bounds 0 .. 255; bands 1, 1, 2
    ASSERT_NE(PaletteState.PaletteHandle, nullptr);
    EXPECT_EQ(PaletteState.DevicePaletteSize, 256);
    EXPECT_EQ(PaletteState.ColorCount, 236);
    EXPECT_EQ(std::abs(ColorWalk.RedStep), 2.1610169491525424);
    EXPECT_EQ(std::abs(ColorWalk.GreenStep), 2.1610169491525424);
    EXPECT_EQ(std::abs(ColorWalk.BlueStep), 4.322033898305085);
    // Start levels 41, 107, 214, then one step before each entry.
    const int first[4][3] = {{43, 109, 218}, {45, 111, 222}, {47, 113, 226}, {49, 115, 231}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(Entry(k).peRed, first[k][0]) << k;
        EXPECT_EQ(Entry(k).peGreen, first[k][1]) << k;
        EXPECT_EQ(Entry(k).peBlue, first[k][2]) << k;
    }
    // Red turns at the top between entries 98 and 99.
    const int red[] = {252, 254, 252, 250};
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(Entry(97 + k).peRed, red[k]) << 97 + k;
}

// The walk turns at the bottom as at the top, reversing its step, and a step longer
// than the range is folded back by whole ranges after the mirroring. Seed 1: red from
// 41 and blue from 214, as with the full bounds above; green from 107 between 100 and 110
// with steps of 10 / 236 × 2 × 200 = 16.95.
TEST_F(Palette, WalkTurnsAtBothBoundsAndFoldsLongSteps) {
    SaverSettings.GreenMin = 100;
    SaverSettings.GreenMax = 110;
    SaverSettings.GreenBands = 200.0;
    Build();
    // Red reaches 0.06 at entry 216 and turns up: -2.10 mirrors to 2.10.
    const int red[] = {2, 0, 2, 4, 6};
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(Entry(215 + k).peRed, red[k]) << 215 + k;
    EXPECT_GT(ColorWalk.RedStep, 0); // turned at the top, then at the bottom
    const int blue[] = {6, 2, 2, 6, 10};
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(Entry(66 + k).peBlue, blue[k]) << 66 + k;
    // Entry 0: 123.95 mirrors to 96.05 and comes up by 10; entry 1: 89.10 mirrors to
    // 110.90 and goes down by 10.
    const int green[] = {106, 100, 102, 104, 108, 108, 104, 102, 100, 106};
    for (int k = 0; k < 10; ++k)
        EXPECT_EQ(Entry(k).peGreen, green[k]) << k;
}

TEST_F(Palette, RecordLayoutInItsBlock) {
    Build();
    EXPECT_EQ(DisplayTesting::BlockSize(PaletteState.PaletteBlock), 952u);
    const auto* bytes = reinterpret_cast<const uint8_t*>(PaletteState.PaletteRecord);
    EXPECT_EQ(bytes, GlobalLock(PaletteState.PaletteBlock));
    GlobalUnlock(PaletteState.PaletteBlock);
    EXPECT_EQ(bytes[0], 0x00); // version 0x0300, little-endian
    EXPECT_EQ(bytes[1], 0x03);
    EXPECT_EQ(bytes[2], 236);
    EXPECT_EQ(bytes[3], 0);
    EXPECT_EQ(bytes[4], 43);
    EXPECT_EQ(bytes[5], 109);
    EXPECT_EQ(bytes[6], 218);
    for (int k = 0; k < 236; ++k)
        ASSERT_EQ(bytes[7 + 4 * k], PC_RESERVED) << k;
    // The palette has the record's entries and is what the display shows.
    std::vector<PALETTEENTRY> entries = DisplayTesting::PaletteEntries(PaletteState.PaletteHandle);
    ASSERT_EQ(entries.size(), 236u);
    EXPECT_EQ(entries[235].peBlue, Entry(235).peBlue);
    EXPECT_EQ(DisplayTesting::RealisedPalette(), PaletteState.PaletteHandle);
    EXPECT_EQ(DisplayTesting::Colours()[100].r, Entry(100).peRed);
}

TEST_F(Palette, DeviceTestOutcomes) {
    struct Case {
        int paletteSize;
        int16_t devicePaletteSize, colorCount;
        bool exists;
    } cases[] = {{256, 256, 236, true}, {64, 64, 63, true},   {32, 32, 31, true},
                 {31, 31, 236, false},  {16, 16, 236, false}, {0, 0, 236, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.paletteSize);
        TearDown();
        SetUp();
        const int blocks = DisplayTesting::LiveBlocks();
        Build(c.paletteSize);
        EXPECT_EQ(PaletteState.DevicePaletteSize, c.devicePaletteSize);
        EXPECT_EQ(PaletteState.ColorCount, c.colorCount);
        EXPECT_EQ(PaletteState.PaletteHandle != nullptr, c.exists);
        EXPECT_EQ(PaletteState.PaletteBlock != nullptr, c.exists);
        EXPECT_EQ(PaletteState.ColorCount < PaletteState.DevicePaletteSize, c.exists);
        EXPECT_EQ(NextRandom(), 26500); // three draws, whatever the display
        if (c.exists) {
            EXPECT_EQ(DisplayTesting::BlockSize(PaletteState.PaletteBlock),
                      DWORD((c.colorCount + 2) * 4));
            EXPECT_EQ(DisplayTesting::PaletteEntries(PaletteState.PaletteHandle).size(),
                      size_t(c.colorCount));
        }
        ReleasePalette();
        EXPECT_EQ(DisplayTesting::LiveBlocks(), blocks);
    }
}

// The start level's range and remainder are 16-bit integers: bounds whose difference
// passes 32767 (only a hand-edited profile gives them) take the remainder by the
// wrapped difference. Without a palette the walk stays at its start levels.
TEST_F(Palette, StartLevelsTakeTheRangeIn16Bits) {
    SaverSettings.RedMin = -32768; // 65535 wraps to -1: every remainder is 0
    SaverSettings.RedMax = 32767;
    SaverSettings.GreenMin = -30000; // 60000 wraps to -5536
    SaverSettings.GreenMax = 30000;
    Build(0);
    EXPECT_EQ(ColorWalk.Red, -32768.0);           // 41 rem -1 = 0
    EXPECT_EQ(ColorWalk.Green, 1859.0 - 30000.0); // 18467 rem -5536 = 1859
    EXPECT_EQ(ColorWalk.Blue, 214.0);             // 6334 rem 255
}

// Steps computed with 236 entries cover only 63/236 of their travel on a 64-entry
// display: red from 41 goes up by 63 steps of 2.16, never reaching the top.
TEST_F(Palette, ASmallerPaletteKeepsTheStepsOf236) {
    Build(64);
    ASSERT_EQ(PaletteState.ColorCount, 63);
    EXPECT_EQ(std::abs(ColorWalk.RedStep), 2.1610169491525424);
    EXPECT_EQ(Entry(62).peRed, int(41 + 63 * (255.0 / 236 * 2)));
}

TEST_F(Palette, AFailedAllocationIsADisplayWithoutPalette) {
    for (int failure = 0; failure < 2; ++failure) {
        SCOPED_TRACE(failure ? "CreatePalette" : "GlobalAlloc");
        TearDown();
        SetUp();
        const int blocks = DisplayTesting::LiveBlocks(), palettes = DisplayTesting::LivePalettes();
        if (failure)
            DisplayTesting::FailNextCreatePalette();
        else
            DisplayTesting::FailNextGlobalAlloc();
        Build();
        EXPECT_EQ(PaletteState.PaletteHandle, nullptr);
        EXPECT_EQ(PaletteState.PaletteBlock, nullptr);
        EXPECT_EQ(PaletteState.PaletteRecord, nullptr);
        EXPECT_EQ(DisplayTesting::LiveBlocks(), blocks);
        EXPECT_EQ(DisplayTesting::LivePalettes(), palettes);
        // The renderer then shows its notice, once, and rotates nothing.
        HDC dc = GetDC(SaverWindow);
        EXPECT_EQ(DrawPatternStep(dc), 1);
        EXPECT_EQ(DrawPatternStep(dc), 1);
        ReleaseDC(SaverWindow, dc);
        EXPECT_EQ(Surface().Texts().size(), 1u);
        ReleasePalette();
        ReleasePalette();
    }
}

TEST_F(Palette, ReleaseFreesBlockAndPaletteOnce) {
    const int blocks = DisplayTesting::LiveBlocks(), palettes = DisplayTesting::LivePalettes();
    Build();
    EXPECT_EQ(DisplayTesting::LiveBlocks(), blocks + 1);
    EXPECT_EQ(DisplayTesting::LivePalettes(), palettes + 1);
    ReleasePalette();
    ReleasePalette();
    EXPECT_EQ(PaletteState.PaletteHandle, nullptr);
    EXPECT_EQ(DisplayTesting::LiveBlocks(), blocks);
    EXPECT_EQ(DisplayTesting::LivePalettes(), palettes);
}

// The red channel's walk with bounds and bands from the dialog's edges and from
// hand-edited profiles: it always ends, and every level stays inside the bounds (or
// holds its minimum where the bounds leave no range).
TEST_F(Palette, WalkEdgeCases) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        int16_t min, max;
        double bands;
        int constant; // the byte of every entry, or -1 when it varies
    } cases[] =
        {
            {0, 255, 0.0, 41},    // no step: the start level throughout
            {100, 110, 10.0, -1}, // steps larger than the range
            {100, 101, 1.0, -1},  // the start level is always 100
            {0, 1, 1e6, -1},      {0, 255, 1e300, -1}, {0, 255, -3.0, -1},
            {0, 255, inf, 41},    {0, 255, nan, 41},   {0, 255, -inf, 41},
            {200, 100, 1.0, 200}, // maximum below minimum: holds the minimum
            {50, 50, 1.0, 50},    {-50, 300, 1.0, -1}, {-32768, 32767, 3.0, -1},
            {300, 200, 1.0, 255}, {-20, -10, 1.0, 0},
        };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.min << ".." << c.max << " bands " << c.bands);
        TearDown();
        SetUp();
        SaverSettings.RedMin = c.min;
        SaverSettings.RedMax = c.max;
        SaverSettings.RedBands = c.bands;
        Build();
        ASSERT_NE(PaletteState.PaletteRecord, nullptr);
        const double low = c.min, high = std::max<double>(c.min, c.max);
        EXPECT_GE(ColorWalk.Red, low);
        EXPECT_LE(ColorWalk.Red, high);
        const int lowByte = int(std::clamp(low, 0.0, 255.0)),
                  highByte = int(std::clamp(high, 0.0, 255.0));
        for (int k = 0; k < PaletteState.ColorCount; ++k) {
            if (c.constant >= 0) {
                ASSERT_EQ(Entry(k).peRed, c.constant) << k;
            }
            ASSERT_GE(Entry(k).peRed, lowByte) << k;
            ASSERT_LE(Entry(k).peRed, highByte) << k;
        }
        if (c.min == 100 && c.max == 101) {
            EXPECT_EQ(Entry(0).peRed, 100); // 100 + 1 / 118: still 100
        }
    }
}

} // namespace
