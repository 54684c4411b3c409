/*
 * Checks RandomizePattern, which fills the pattern fields of SaverSettings from the shared random
 * generator when Randomized is set. Each test seeds the generator first, so results can be
 * compared with known values, and the generator's next draw tells how many draws were used up.
 */
#include "pattern/randomizer.h"

#include "tests/support/engine_state.h"
#include "tests/support/initial_settings.h"

#include <cmath>

namespace {

class Randomizer : public EngineTest {};

TEST_F(Randomizer, ResultsForKnownSeeds) {
    struct Case {
        WORD seed;
        int16_t xReps, yReps;
        double swirliness, numSwirls;
        int16_t perspective, splitInOut, splitLeftRight, numBreaks, reflectionMode;
    } cases[] = {
        {1, 1, 1, 1.74, 5, 0, 0, 1, 1, 1},
        {86, 18, 20, 11.16, 3, 1, 0, 1, 1, 0}, // 18 + 5 clamped to 20
    };
    for (const Case& c : cases) {
        // A fresh record keeps one case's results from passing for the next one's; it also clears
        // Randomized, which must be set again.
        SaverSettings = SaverSettingsRecord{};
        SaverSettings.Randomized = 1;
        SeedRandom(c.seed);
        RandomizePattern();
        const SaverSettingsRecord& s = SaverSettings;
        SCOPED_TRACE(c.seed);
        EXPECT_EQ(s.XReps, c.xReps);
        EXPECT_EQ(s.YReps, c.yReps);
        EXPECT_DOUBLE_EQ(s.Swirliness, c.swirliness);
        EXPECT_EQ(s.NumSwirls, c.numSwirls);
        EXPECT_EQ(s.Perspective, c.perspective);
        EXPECT_EQ(s.SplitInOut, c.splitInOut);
        EXPECT_EQ(s.SplitLeftRight, c.splitLeftRight);
        EXPECT_EQ(s.NumBreaks, c.numBreaks);
        EXPECT_EQ(s.ReflectionMode, c.reflectionMode);
    }
    // Seed 13: 1 + 96 ÷ -40 = -1, clamped to 1.
    SeedRandom(13);
    // Randomized is still 1 from the last case above, so this call does draw.
    RandomizePattern();
    EXPECT_EQ(SaverSettings.XReps, 1);
    EXPECT_EQ(SaverSettings.YReps, 1);
}

TEST_F(Randomizer, ThirteenDrawsWhenOnNoneWhenOff) {
    SeedRandom(1);
    RandomizePattern(); // Randomized is 0
    ExpectInitialSettings(SaverSettings);
    // 41 is the first draw from seed 1, so the call before it took none.
    EXPECT_EQ(NextRandom(), 41);

    SeedRandom(500);
    for (int k = 0; k < 13; ++k)
        NextRandom();
    // The draw that must come next if RandomizePattern, started from the same seed, takes exactly
    // thirteen.
    const int fourteenth = NextRandom();
    SeedRandom(500);
    SaverSettings.Randomized = 1;
    RandomizePattern();
    EXPECT_EQ(NextRandom(), fourteenth);
}

TEST_F(Randomizer, LeavesTheOtherFieldsAlone) {
    SaverSettings.Randomized = 1;
    SaverSettings.Version = 7;
    SaverSettings.RedMax = 99;
    SaverSettings.BlueBands = 0.25;
    SaverSettings.SpeedInterval = 55;
    SaverSettings.SpeedGroupSize = 3;
    RandomizePattern();
    EXPECT_EQ(SaverSettings.Randomized, 1);
    EXPECT_EQ(SaverSettings.Version, 7);
    EXPECT_EQ(SaverSettings.RedMax, 99);
    EXPECT_EQ(SaverSettings.BlueBands, 0.25);
    EXPECT_EQ(SaverSettings.SpeedInterval, 55);
    EXPECT_EQ(SaverSettings.SpeedGroupSize, 3);
}

TEST_F(Randomizer, EverySeedGivesValuesInTheirRanges) {
    SaverSettings.Randomized = 1;
    // The counter is an int because a 16-bit one would wrap from 65535 to 0 and the loop would not
    // end.
    for (int seed = 0; seed <= 0xFFFF; ++seed) {
        SeedRandom(WORD(seed));
        RandomizePattern();
        const SaverSettingsRecord& s = SaverSettings;
        ASSERT_TRUE(s.XReps >= 1 && s.XReps <= 19) << seed;
        ASSERT_TRUE(s.YReps >= 1 && s.YReps <= 20) << seed;
        ASSERT_LE(std::abs(s.YReps - s.XReps), 9) << seed;
        // The range grows with XReps: 0.5 to 2.49 for one repetition, 9 to 44.99 for 18. The 1e-9
        // allows for rounding in the floating-point arithmetic.
        ASSERT_GE(s.Swirliness, 0.5 * s.XReps - 1e-9) << seed;
        ASSERT_LE(s.Swirliness, 2.5 * s.XReps - 0.01 + 1e-9) << seed;
        // NumSwirls is a double but must hold a whole number, hence the comparison with its floor.
        ASSERT_TRUE(s.NumSwirls >= 1 && s.NumSwirls <= 14 &&
                    s.NumSwirls == std::floor(s.NumSwirls));
        ASSERT_TRUE(s.Perspective == 0 || s.Perspective == 1);
        ASSERT_TRUE(s.SplitInOut == 0 || s.SplitInOut == 1);
        ASSERT_TRUE(s.SplitLeftRight == 0 || s.SplitLeftRight == 1);
        ASSERT_TRUE(s.NumBreaks >= 0 && s.NumBreaks <= 3);
        ASSERT_TRUE(s.ReflectionMode >= 0 && s.ReflectionMode <= 2);
    }
}

} // namespace
