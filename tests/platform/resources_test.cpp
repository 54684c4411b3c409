#include "platform/resources.h"

#include <gtest/gtest.h>

namespace {

TEST(StringResources, LoadsWithinTheBufferAndGivesEmptyForUnknownNumbers) {
    char text[40] = "junk";
    EXPECT_EQ(LoadString(nullptr, 1007, text, 40), 17);
    EXPECT_STREQ(text, "ScreenSaver.Tresk");
    EXPECT_EQ(LoadString(nullptr, 1007, text, 6), 5);
    EXPECT_STREQ(text, "Scree");
    EXPECT_EQ(LoadString(nullptr, 4711, text, 40), 0);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(LoadString(nullptr, 1007, text, 0), 0);
}

} // namespace
