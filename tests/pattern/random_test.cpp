/*
 * Pins the generator's exact sequence for known seeds, because tests elsewhere expect values
 * worked out from these draws.
 */
#include "shared/random.h"

#include <gtest/gtest.h>

TEST(Random, FirstDrawsFromStateOne) {
    SeedRandom(1);
    for (int draw : {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464})
        EXPECT_EQ(NextRandom(), draw);
}

TEST(Random, SeedIsTheWholeStateAndDrawsStayIn15Bits) {
    // Seeding with the same value gives the same run, whatever came before.
    SeedRandom(0xFFFF);
    int first = NextRandom();
    for (int k = 0; k < 1000; ++k)
        NextRandom();
    SeedRandom(0xFFFF);
    EXPECT_EQ(NextRandom(), first);
    // State 0: 2531011 >> 16 = 38.
    SeedRandom(0);
    EXPECT_EQ(NextRandom(), 38);
    // Goes on from the state that the draw of 38 left, so the range is checked along one long run.
    for (int k = 0; k < 100000; ++k) {
        int d = NextRandom();
        ASSERT_GE(d, 0);
        ASSERT_LE(d, 32767);
    }
}
