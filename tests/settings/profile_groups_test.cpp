// The hundredths form for every double, and a dialog's group of entries written as one
// replacement of the profile.
#include "platform/profile.h"
#include "settings/profile_store.h"
#include "settings/setting_rows.h"
#include "shared/settings.h"
#include "shared/shell_state.h"
#include "tests/settings/profile_fixture.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string>

namespace {

constexpr double Inf = std::numeric_limits<double>::infinity();

// From the most negative double to the largest, the infinities and NaN at the ends: the
// whole hundredths of the magnitude, low 16 bits, with the band's sign. Beyond the form's
// range the number of hundredths is a multiple of 65536 (every double from 2^69 on is a
// multiple of 2^16), so the low 16 bits are 0; the same holds where 100 times the band
// passes the largest double.
TEST(HundredthsForm, EveryDoubleFromTheSmallestToTheLargest) {
    struct Case {
        double band;
        WORD stored;
    };
    const Case cases[] = {
        {-Inf, 0},          {-DBL_MAX, 0},      {-1e307, 0},
        {-1e300, 0},        {-0x1p63, 0},       {-123456.78, WORD(65536 - 24910)},
        {-655.36, 0},       {-1.5, 65386},      {-0.01, 65535},
        {-DBL_TRUE_MIN, 0}, {-0.0, 0},          {0.0, 0},
        {DBL_TRUE_MIN, 0},  {DBL_MIN, 0},       {1e-300, 0},
        {0.004, 0},         {0.01, 1},          {1.15, 115},
        {655.35, 65535},    {655.36, 0},        {1e6, 57600},
        {123456.78, 24910}, {98765432.1, 5866}, {3.0e13 + 7, 33468},
        {1.0e16 + 2, 256},  {0x1p53, 0},        {1e18, 0},
        {0x1p69, 0},        {1e300, 0},         {1e306, 0},
        {1.8e306, 0},       {1e307, 0},         {DBL_MAX, 0},
        {Inf, 0},           {std::nan(""), 0},  {-std::nan(""), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Hundredths(c.band), c.stored) << c.band;

    // Every binade of both signs, at its first double and the last below the next, with
    // the sign rule between them: the sanitizers see each conversion.
    for (int exponent = -1074; exponent <= 1023; ++exponent) {
        const double first = std::ldexp(1.0, exponent);
        for (double band : {first, std::nextafter(2 * first, 0.0)}) {
            if (!std::isfinite(band))
                continue;
            const WORD up = Hundredths(band);
            EXPECT_EQ(Hundredths(-band), WORD(0u - up)) << band;
            EXPECT_EQ(BandOfHundredths(up), up * 0.01);
        }
    }
}

TEST_F(ProfileStore, HugeBandIsWrittenAsTheFormsZero) {
    for (double band : {1e307, -1e307, DBL_MAX, Inf}) {
        ASSERT_EQ(WriteHundredths("RedBands", band), 1);
        EXPECT_EQ(Entry("RedBands"), "0") << band;
    }
}

TEST_F(ProfileStore, GroupIsWrittenAtItsEndAndANestedOneJoinsIt) {
    HandWrite("[ScreenSaver.Tresk]\nXReps=8\n");
    BeginSettingsGroup();
    SaverSettings.XReps = 12;
    SaverSettings.YReps = 7;
    WritePatternSettings(); // a group of its own, nested here
    EXPECT_EQ(WriteInteger("PWProtected", 1), 1);
    EXPECT_EQ(Profile(), "[ScreenSaver.Tresk]\nXReps=8\n") << "written before the end";
    std::string reason = "(none)";
    EXPECT_EQ(EndSettingsGroup(&reason), 1);
    EXPECT_EQ(reason, "(none)");
    EXPECT_EQ(Profile(), "[ScreenSaver.Tresk]\nXReps=12\nYReps=7\nReflectionMode=1\nVersion=0\n"
                         "Swirliness=9\nNumSwirls=3\nRandomized=0\nNumBreaks=3\nSplitInOut=1\n"
                         "SplitLeftRight=0\nPerspective=0\nPWProtected=1\n");
    // Outside a group each write goes at once, as before.
    EXPECT_EQ(WriteInteger("XReps", 5), 1);
    EXPECT_EQ(Entry("XReps"), "5");
}

TEST_F(ProfileStore, GroupThatCannotBeWrittenLeavesTheProfileAndSaysWhy) {
    std::filesystem::create_directories(ProfilePath()); // a folder in the file's place
    EXPECT_EQ(SettingsReadProblem(), "Is a directory");
    EXPECT_EQ(SettingsFilePath(), ProfilePath());
    BeginSettingsGroup();
    WriteInteger("XReps", 3);
    std::string reason;
    EXPECT_EQ(EndSettingsGroup(&reason), 0);
    EXPECT_EQ(reason, "Is a directory");
    EXPECT_TRUE(std::filesystem::is_directory(ProfilePath()));
    // The group is gone with its end: the next one starts afresh.
    std::filesystem::remove(ProfilePath());
    EXPECT_EQ(SettingsReadProblem(), "");
    BeginSettingsGroup();
    WriteInteger("YReps", 4);
    EXPECT_EQ(EndSettingsGroup(&reason), 1);
    EXPECT_EQ(Profile(), "[ScreenSaver.Tresk]\nYReps=4\n");
}

} // namespace
