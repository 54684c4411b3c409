#include "pattern/renderer.h"
#include "platform/core/emulated_display.h"

#include "pattern/spiral.h"
#include "tests/support/engine_state.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

class Renderer : public EngineTest {
  protected:
    // The saver window with the reserved palette of a 256-entry display, and its
    // device context with the palette selected, as the drawing tick hands it over.
    void Open(int width, int height, int paletteSize = 256) {
        DisplayTesting::SetPaletteSize(paletteSize);
        OpenWindow(width, height);
        BuildPalette(SaverWindow);
        dc = GetDC(SaverWindow);
        if (PaletteState.PaletteHandle) {
            SelectPalette(dc, PaletteState.PaletteHandle, 0);
            RealizePalette(dc);
        }
    }
    void TearDown() override {
        if (dc)
            ReleaseDC(SaverWindow, dc);
        dc = nullptr;
        EngineTest::TearDown();
    }
    bool Complete() const { return PatternState.ScanY >= 2 * PatternState.HalfHeight; }
    // Steps until the tile is complete; the number of steps taken.
    int DrawTile() {
        int steps = 0;
        while (!Complete() && steps < 1000000) {
            EXPECT_EQ(DrawPatternStep(dc), 1);
            ++steps;
        }
        return steps;
    }
    std::vector<PALETTEENTRY> Entries() const {
        const PALETTEENTRY* e = PaletteState.PaletteRecord->palPalEntry;
        return std::vector<PALETTEENTRY>(e, e + PaletteState.ColorCount);
    }
    int Code(int x, int y) const { return Surface().Code(x, y); }
    // The pixels that are not black.
    int Lit() const {
        int n = 0;
        for (uint8_t code : Surface().Codes())
            n += code != BlackCode;
        return n;
    }

    HDC dc = nullptr;
};

bool SameEntries(const std::vector<PALETTEENTRY>& a, const std::vector<PALETTEENTRY>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * 4) == 0;
}

TEST(PixelsPerStep, TwoTruncatingDivisions) {
    struct Case {
        int16_t xReps, yReps, pixels;
    } cases[] = {{8, 6, 10},   {1, 1, 500},  {20, 20, 1},   {23, 22, 0},    {3, 1, 166},
                 {-8, 6, -10}, {-8, -6, 10}, {1, -1, -500}, {-32768, 1, 0}, {501, 1, 0}};
    for (const Case& c : cases) {
        SaverSettings.XReps = c.xReps;
        SaverSettings.YReps = c.yReps;
        EXPECT_EQ(PixelsPerStep(), c.pixels) << c.xReps << "/" << c.yReps;
    }
}

// Where each reflection mode puts the copies, read back from the screen: every screen
// pixel must show the tile pixel that its place in its tile (or pair of tiles) names,
// mirrored and colour-reversed as the mode says, the strips at the right and bottom
// included. The tile is the scan's own result: each computed pixel at its draw
// position, the later one staying where two meet.
TEST_F(Renderer, CopiesOfEachReflectionMode) {
    struct Case {
        int width, height;
        int16_t xReps, yReps, mode, splitLeftRight;
    } cases[] = {
        {640, 20, 3, 1, 0, 0}, // copies at 0, 212, 424 and 636: the last shows 4 columns
        {50, 30, 2, 2, 0, 1},  {50, 30, 2, 2, 1, 0}, {50, 30, 2, 2, 2, 0},
        {70, 44, 3, 3, 1, 1}, // partial mirrored copies at the right and the bottom
        {70, 44, 3, 3, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " reps " << c.xReps << "/"
                                        << c.yReps << " mode " << c.mode);
        TearDown();
        SetUp();
        SaverSettings.XReps = c.xReps;
        SaverSettings.YReps = c.yReps;
        SaverSettings.ReflectionMode = c.mode;
        SaverSettings.SplitLeftRight = c.splitLeftRight;
        Open(c.width, c.height);
        DrawTile();

        const PatternStateRecord& p = PatternState;
        std::vector<int> tile(size_t(p.TileWidth * p.TileHeight), BlackCode);
        const SpiralConstants k = PrepareSpiralConstants();
        for (int16_t y = 0; y < p.TileHeight; ++y)
            for (int16_t x = 0; x < p.TileWidth; ++x) {
                TilePixel t = ComputeTilePixel(x, y, k);
                if (!t.Skip)
                    tile[size_t(t.DrawY * p.TileWidth + t.DrawX)] = t.Color;
            }
        const int markerX = p.TileWidth * c.xReps / 2, markerY = p.TileHeight * c.yReps / 2;
        int wrong = 0;
        for (int Y = 0; Y < c.height; ++Y)
            for (int X = 0; X < c.width; ++X) {
                if (std::abs(X - markerX) <= 3 && std::abs(Y - markerY) <= 3)
                    continue;
                int x = X % p.TileWidth, y = Y % p.TileHeight;
                bool mirrorX = false, mirrorY = false;
                if (c.mode != 0) {
                    x = X % p.PairWidth, y = Y % p.PairHeight;
                    mirrorX = x >= p.TileWidth;
                    mirrorY = y >= p.TileHeight;
                    if (mirrorX)
                        x = p.PairWidth - 1 - x;
                    if (mirrorY)
                        y = p.PairHeight - 1 - y;
                }
                int expected = tile[size_t(y * p.TileWidth + x)];
                if (c.mode == 2 && mirrorX != mirrorY && expected != BlackCode)
                    expected = ReverseColorIndex(int16_t(expected));
                wrong += Code(X, Y) != expected;
            }
        EXPECT_EQ(wrong, 0);
        // The tile centre keeps the background in the first copy.
        EXPECT_EQ(Code(p.HalfWidth, p.HalfHeight), BlackCode);
        if (c.mode == 1) {
            // Tile pixel (0, 0) at the four corners of the first block of two by two.
            int corner = tile[0];
            EXPECT_EQ(Code(0, 0), corner);
            EXPECT_EQ(Code(2 * p.TileWidth - 1, 0), corner);
            EXPECT_EQ(Code(0, 2 * p.TileHeight - 1), corner);
            EXPECT_EQ(Code(2 * p.TileWidth - 1, 2 * p.TileHeight - 1), corner);
        }
        if (c.width == 640) {
            for (int xo : {0, 212, 424, 636})
                EXPECT_EQ(Code(xo, 0), tile[0]) << xo;
            for (int col = 0; col < 4; ++col)
                EXPECT_EQ(Code(636 + col, 3), tile[size_t(3 * 212 + col)]);
        }
    }
}

TEST_F(Renderer, TheLastStepStopsAtTheTileEndAndDrawsTheMarker) {
    SaverSettings.XReps = 3;
    SaverSettings.YReps = 1;
    Open(640, 20); // 212 × 20 tile pixels, 166 a step: 25 steps and 90 pixels
    for (int k = 0; k < 25; ++k)
        DrawPatternStep(dc);
    EXPECT_FALSE(Complete());
    EXPECT_EQ(PatternState.ScanY, 19);
    EXPECT_NE(Code(318, 10), WhiteCode);
    EXPECT_EQ(DrawPatternStep(dc), 1);
    EXPECT_TRUE(Complete());
    EXPECT_EQ(PatternState.ScanX, 0);
    EXPECT_EQ(Code(318, 10), WhiteCode); // the middle of 3 × 212 by 20
}

TEST_F(Renderer, MarkerSquaresAtTheMiddleOfTheWholeTiles) {
    Open(640, 480);
    EXPECT_EQ(DrawTile(), 640); // 6400 tile pixels, 10 a step
    for (int y = 230; y <= 250; ++y)
        for (int x = 310; x <= 330; ++x) {
            int d = std::max(std::abs(x - 320), std::abs(y - 240));
            if (d <= 1)
                EXPECT_EQ(Code(x, y), WhiteCode) << x << "," << y;
            else if (d <= 3)
                EXPECT_EQ(Code(x, y), BlackCode) << x << "," << y;
            else
                EXPECT_LT(Code(x, y), 236) << x << "," << y; // the pattern
        }
}

TEST_F(Renderer, AfterCompletionEveryStepOnlyRotates) {
    SaverSettings.XReps = 3;
    SaverSettings.YReps = 1;
    Open(640, 20);
    DrawTile();
    const uint64_t pixels = Surface().Generation();
    for (int k = 0; k < 5; ++k) {
        std::vector<PALETTEENTRY> before = Entries();
        uint64_t colours = EmulatedDisplay::ColourGeneration();
        EXPECT_EQ(DrawPatternStep(dc), 1);
        EXPECT_FALSE(SameEntries(Entries(), before));
        EXPECT_EQ(EmulatedDisplay::ColourGeneration(), colours + 1);
    }
    EXPECT_EQ(Surface().Generation(), pixels);
}

TEST_F(Renderer, AnyOtherReflectionModeScansAndMarksButWritesNoPixel) {
    SaverSettings.ReflectionMode = 3;
    Open(640, 480);
    EXPECT_EQ(DrawTile(), 640);
    EXPECT_EQ(Lit(), 9); // the white dot
    EXPECT_EQ(Code(320, 240), WhiteCode);
}

TEST_F(Renderer, TheNoticeIsDrawnOnceWithoutAReservedPalette) {
    Open(640, 480, 0);
    ASSERT_EQ(PaletteState.PaletteHandle, nullptr);
    const uint64_t pixels = Surface().Generation();
    const int fonts = DisplayTesting::LiveFonts();
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(DrawPatternStep(dc), 1);
    ASSERT_EQ(Surface().Texts().size(), 1u);
    const DrawnText& notice = Surface().Texts()[0];
    EXPECT_EQ(notice.text, "Plimora only works in 256 color paletted display modes.");
    // 55 characters of 16 pixels by 32 in the recording rasterizer, centred on (320, 240).
    EXPECT_EQ(notice.x, 320 - 440);
    EXPECT_EQ(notice.y, 240 - 16);
    EXPECT_EQ(notice.clip.left, -120);
    EXPECT_EQ(notice.clip.top, 224);
    EXPECT_EQ(notice.clip.right, 760);
    EXPECT_EQ(notice.clip.bottom, 256);
    EXPECT_EQ(notice.fontHeight, 32);
    EXPECT_EQ(notice.pitchAndFamily, 0x12);
    EXPECT_EQ(notice.textColour, RGB(255, 255, 255));
    EXPECT_EQ(notice.backColour, RGB(0, 0, 0));
    EXPECT_EQ(Surface().Generation(), pixels); // no pattern, no marker
    EXPECT_EQ(PatternState.ScanY, 80);
    EXPECT_EQ(DisplayTesting::LiveFonts(), fonts); // the notice's font is gone again
}

// The halves of the text's extent are unsigned and the rectangle is 16-bit: an extent
// of 65535 by 40001 halves to 32767 by 20000 (not to the halves of -1 and -25535), and
// the right edge wraps.
TEST_F(Renderer, TheNoticeRectangleFromUnsignedHalves) {
    struct Wide : TextRasterizer {
        void Measure(const std::string&, int, BYTE, int* w, int* h) override {
            *w = 65535;
            *h = 40001;
        }
        void Draw(EmulatedSurface&, const DrawnText&) override {}
    } wide;
    EmulatedDisplay::SetRasterizer(&wide);
    Open(640, 480, 0);
    DrawPatternStep(dc);
    EmulatedDisplay::SetRasterizer(nullptr);
    ASSERT_EQ(Surface().Texts().size(), 1u);
    const DrawnText& notice = Surface().Texts()[0];
    EXPECT_EQ(notice.clip.left, 320 - 32767);
    EXPECT_EQ(notice.clip.top, 240 - 20000);
    EXPECT_EQ(notice.clip.right, 320 + 32767 - 65536);
    EXPECT_EQ(notice.clip.bottom, 240 + 20000);
    EXPECT_EQ(notice.x, notice.clip.left);
    EXPECT_EQ(notice.y, notice.clip.top);
}

// Tile counts and sizes that only a hand-edited profile or the dialog give: every step
// ends, nothing is divided by zero, nothing of the pattern is drawn.
TEST_F(Renderer, DegenerateTileCounts) {
    struct Case {
        int16_t xReps, yReps;
        int16_t result; // what every step returns
        bool rotates;   // whether the palette still turns
        int steps;      // steps to run
        bool complete;  // whether the scan has ended after them
        int lit;        // pixels that are not black at the end
    } cases[] = {
        {0, 6, 0, false, 50, false, 0},
        {8, 0, 0, false, 50, true, 0}, // a tile height of 0: nothing to scan
        {0, 0, 0, false, 50, true, 0},
        {-3, 6, 1, true, 2000, false, 0},
        {-8, -6, 1, true, 50, true, 0},
        {23, 22, 1, true, 2000, false, 0},
        {400, 1, 1, true, 480, true, 6}, // tile width 0: a column of rows, then the marker
        {1, 400, 1, true, 50, true, 0},  // tile height 0: complete from the start
        {-32768, -32768, 1, true, 50, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "reps " << c.xReps << "/" << c.yReps);
        TearDown();
        SetUp();
        SaverSettings.XReps = c.xReps;
        SaverSettings.YReps = c.yReps;
        Open(640, 480);
        ASSERT_NE(PaletteState.PaletteHandle, nullptr);
        std::vector<PALETTEENTRY> before = Entries();
        uint64_t colours = EmulatedDisplay::ColourGeneration();
        for (int k = 0; k < c.steps; ++k)
            ASSERT_EQ(DrawPatternStep(dc), c.result);
        EXPECT_EQ(!SameEntries(Entries(), before), c.rotates);
        EXPECT_EQ(EmulatedDisplay::ColourGeneration() - colours, c.rotates ? c.steps : 0);
        EXPECT_EQ(Complete(), c.complete);
        EXPECT_EQ(Lit(), c.lit);
        EXPECT_TRUE(Surface().Texts().empty());
    }
}

} // namespace
