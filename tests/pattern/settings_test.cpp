/*
 * Checks the start values of the settings and the arithmetic that turns a client size and tile
 * counts into tile sizes. Both tests work on plain records, with no window: the second fills the
 * global settings, calls the derivation and reads the global pattern state back. Since those
 * globals are shared, each case resets them before it sets its own values.
 */
#include "shared/settings.h"
#include "tests/support/initial_settings.h"

#include <gtest/gtest.h>

TEST(Settings, InitialValues) {
    ExpectInitialSettings(SaverSettingsRecord{});
}

TEST(Settings, GeometryFromClientSizeAndTileCounts) {
    struct Case {
        int16_t width, height, xReps, yReps;
        int16_t halfWidth, halfHeight;
    } cases[] = {
        {640, 480, 8, 6, 40, 40},
        {640, 480, 3, 6, 106, 40}, // a strip of 4 pixels at the right
        {1920, 1080, 8, 6, 120, 90},
        {640, 480, 400, 1, 0, 240}, // more tiles than half the width
        {640, 480, 0, 6, 0, 40},    // no tiles: no geometry, no division
        {640, 480, 8, 0, 40, 0},
        {640, 480, -8, -6, -40, -40}, // negative counts from a hand-edited profile
        {640, 480, -32768, 32767, 0, 0},
    };
    for (const Case& c : cases) {
        // Both globals start afresh, so a size left by the case before cannot pass for a result.
        SaverSettings = SaverSettingsRecord{};
        SaverSettings.XReps = c.xReps;
        SaverSettings.YReps = c.yReps;
        PatternState = PatternStateRecord{};
        // Nonzero, so that a derivation that cleared the scan position would show.
        PatternState.ScanX = 5;
        PatternState.ScanY = 7;
        DeriveTileGeometry(RECT{0, 0, c.width, c.height});
        const PatternStateRecord& p = PatternState;
        SCOPED_TRACE(testing::Message()
                     << c.width << "x" << c.height << " " << c.xReps << "/" << c.yReps);
        EXPECT_EQ(p.ClientWidth, c.width);
        EXPECT_EQ(p.ClientHeight, c.height);
        EXPECT_EQ(p.HalfWidth, c.halfWidth);
        EXPECT_EQ(p.HalfHeight, c.halfHeight);
        // A half of 106 gives a tile of 212 and a pair of 424, so three tiles cover 636 of 640
        // pixels.
        EXPECT_EQ(p.TileWidth, 2 * c.halfWidth);
        EXPECT_EQ(p.TileHeight, 2 * c.halfHeight);
        EXPECT_EQ(p.PairWidth, 4 * c.halfWidth);
        EXPECT_EQ(p.PairHeight, 4 * c.halfHeight);
        EXPECT_EQ(p.ScanX, 5); // the scan position is the renderer's
        EXPECT_EQ(p.ScanY, 7);
    }
}
