#include "pattern/spiral.h"

#include "tests/support/engine_state.h"

#include <cmath>
#include <limits>

namespace {

class Spiral : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        Geometry(40, 40);
        SaverSettings.SplitInOut = 0;
    }
    void Geometry(int16_t halfWidth, int16_t halfHeight) {
        PatternState.HalfWidth = halfWidth;
        PatternState.HalfHeight = halfHeight;
        PatternState.TileWidth = int16_t(2 * halfWidth);
        PatternState.TileHeight = int16_t(2 * halfHeight);
    }
    // The pixel at an offset from the tile centre.
    TilePixel At(int dx, int dy) {
        return ComputeTilePixel(int16_t(PatternState.HalfWidth + dx),
                                int16_t(PatternState.HalfHeight + dy), PrepareSpiralConstants());
    }
    // Whether the pixel lies on an odd ring: SplitInOut then reverses its colour.
    bool OnOddRing(int dx, int dy) {
        SaverSettings.SplitInOut = 0;
        int16_t plain = At(dx, dy).Color;
        SaverSettings.SplitInOut = 1;
        int16_t split = At(dx, dy).Color;
        SaverSettings.SplitInOut = 0;
        return split != plain;
    }
};

TEST_F(Spiral, WorkedExamples) {
    struct Case {
        int dx, dy;
        double swirliness;
        int16_t perspective;
        int16_t index;
    } cases[] = {
        {0, 10, 9.0, 0, 32},   {-10, 0, 9.0, 0, 208}, {0, -10, 9.0, 0, 149},
        {7, 7, 9.0, 0, 178},   {10, 0, 9.0, 0, 91}, // t is exactly 795: not 90
        {0, 10, -9.0, 0, 204}, {0, 10, 9.0, 1, 91},
    };
    for (const Case& c : cases) {
        SaverSettings.Swirliness = c.swirliness;
        SaverSettings.Perspective = c.perspective;
        TilePixel pixel = At(c.dx, c.dy);
        EXPECT_EQ(pixel.Color, c.index)
            << c.dx << "," << c.dy << " " << c.swirliness << " " << c.perspective;
        EXPECT_EQ(pixel.Skip, 0);
        EXPECT_EQ(pixel.DrawX, 40 + c.dx);
        EXPECT_EQ(pixel.DrawY, 40 + c.dy);
    }
    // The case that needs the extended intermediates: in doubles it falls below 795.
    volatile double angleTerm = (0.0 + TwoPi) * 235 / TwoPi;
    EXPECT_LT(angleTerm * 3.0 + 10 * 9.0, 795.0);
}

TEST_F(Spiral, TheCentreIsSkipped) {
    EXPECT_EQ(At(0, 0).Skip, 1);
    Geometry(0, 0); // a tile of no size: its only pixel is the centre
    EXPECT_EQ(At(0, 0).Skip, 1);
}

TEST_F(Spiral, RingWidths) {
    struct Case {
        int16_t halfWidth, halfHeight, breaks, ringWidth;
    } cases[] = {{40, 40, 3, 18}, {40, 40, 0, 76},   {30, 40, 5, 10},
                 {40, 40, 60, 0}, {40, 40, -3, -18}, {32767, 32767, 1, 46339 - 65536}};
    for (const Case& c : cases) {
        Geometry(c.halfWidth, c.halfHeight);
        SaverSettings.NumBreaks = c.breaks;
        EXPECT_EQ(PrepareSpiralConstants().RingWidth, c.ringWidth)
            << c.halfWidth << "," << c.halfHeight << " breaks " << c.breaks;
    }
}

TEST_F(Spiral, RingNumbersDecideTheSplits) {
    struct Case {
        int16_t breaks;
        int dx, dy;
        bool odd;
    } cases[] = {
        {3, 16, 8, false},  {3, 18, 0, true},     {3, 36, 1, false}, // ring width 18: rings 0, 1, 2
        {-3, 20, 0, true},                                           // ring -1
        {0, 39, 39, false}, {0, -40, -40, false},                    // no ring boundary
        {60, 1, 0, true},   {60, 2, 0, false},    {60, 0, -3, true}, // ring width 0: one pixel
    };
    for (const Case& c : cases) {
        SaverSettings.NumBreaks = c.breaks;
        EXPECT_EQ(OnOddRing(c.dx, c.dy), c.odd)
            << "breaks " << c.breaks << " at " << c.dx << "," << c.dy;
    }
    // With Perspective the rings still count the true distance, not 30 √r (126.9 and
    // 94.9 for the first two, rings 7 and 5 of width 18).
    SaverSettings.NumBreaks = 3;
    SaverSettings.Perspective = 1;
    EXPECT_FALSE(OnOddRing(16, 8));
    EXPECT_FALSE(OnOddRing(10, 0));
    EXPECT_TRUE(OnOddRing(18, 0));
}

TEST_F(Spiral, SplitsOnAnOddRing) {
    SaverSettings.NumBreaks = 3;
    // (37, -40) is at distance 54.5, ring 3; row 0 of an 80-row tile.
    SaverSettings.SplitLeftRight = 1;
    TilePixel mirrored = At(37, -40);
    EXPECT_EQ(mirrored.DrawX, 77);
    EXPECT_EQ(mirrored.DrawY, 79);
    SaverSettings.SplitLeftRight = 0;
    int16_t plain = At(37, -40).Color;
    EXPECT_EQ(At(37, -40).DrawY, 0);
    // Reversed colours and the in-out split cancel on an odd ring.
    SaverSettings.Swirliness = -9.0;
    int16_t reversed = At(37, -40).Color;
    SaverSettings.SplitInOut = 1;
    EXPECT_NE(reversed, plain);
    EXPECT_EQ(At(37, -40).Color, ReverseColorIndex(reversed));
}

TEST_F(Spiral, ReverseColorIndex) {
    for (auto [in, out] : {std::pair{1, 235}, {235, 1}, {118, 118}})
        EXPECT_EQ(ReverseColorIndex(int16_t(in)), out);
    PaletteState.ColorCount = 31;
    EXPECT_EQ(ReverseColorIndex(1), 30);
}

// Settings that a hand-edited profile can give: every index still names an entry of
// the palette, and every pixel lands inside the tile.
TEST_F(Spiral, IndicesStayInsideThePaletteWhateverTheSettings) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double numSwirls, swirliness;
        int16_t colorCount;
    } cases[] = {
        {-3.0, 9.0, 236}, {-1e6, 0.0, 236}, {1e300, 9.0, 236}, {3.0, 1e12, 236},
        {3.0, -1e12, 63}, {nan, 9.0, 236},  {inf, 9.0, 236},   {3.0, -inf, 31},
        {-inf, inf, 236}, {3.0, nan, 236},  {-2.5, 1.0, 31},   {5e9, -3e9, 236},
    };
    SaverSettings.NumBreaks = 5;
    SaverSettings.SplitInOut = 1;
    SaverSettings.SplitLeftRight = 1;
    for (const Case& c : cases) {
        SaverSettings.NumSwirls = c.numSwirls;
        SaverSettings.Swirliness = c.swirliness;
        PaletteState.ColorCount = c.colorCount;
        for (int16_t perspective : {0, 1}) {
            SaverSettings.Perspective = perspective;
            const SpiralConstants k = PrepareSpiralConstants();
            for (int16_t y = 0; y < 80; ++y)
                for (int16_t x = 0; x < 80; ++x) {
                    TilePixel p = ComputeTilePixel(x, y, k);
                    if (p.Skip)
                        continue;
                    ASSERT_GE(p.Color, 1) << c.numSwirls << " " << c.swirliness;
                    ASSERT_LT(p.Color, c.colorCount) << c.numSwirls << " " << c.swirliness;
                    ASSERT_GE(p.DrawY, 0);
                    ASSERT_LT(p.DrawY, 80);
                }
        }
    }
}

TEST_F(Spiral, ANegativeSumContinuesTheColourCycle) {
    // t = -705 = -3 × 235 is a whole number of cycles below 0: the first index, as t = 0.
    SaverSettings.NumSwirls = -3.0;
    SaverSettings.Swirliness = 0.0;
    EXPECT_EQ(At(10, 0).Color, 1);
    // t = -707.35: two indices further down the cycle from the first, 234.
    SaverSettings.NumSwirls = -3.01;
    EXPECT_EQ(At(10, 0).Color, 234);
}

} // namespace
