// The settings' entries through the real profile file, in a temporary configuration
// folder.
#include "platform/profile.h"
#include "settings/profile_store.h"
#include "shared/settings.h"
#include "shared/shell_state.h"
#include "shared/shell_strings.h"
#include "tests/settings/profile_fixture.h"
#include "tests/support/initial_settings.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

namespace {

// With no file at all, each setting must come out at its initial value, whether its default is
// fixed or is the value already in memory.
TEST_F(ProfileStore, EmptyProfileGivesTheInitialValues) {
    ReadAllSettings();
    ExpectInitialSettings(SaverSettings);
    EXPECT_FALSE(Exists(ProfilePath())); // reading makes no file
}

// The mixed spellings REDMAX, greenmin and bluemax show that keys match in any letter case.
// Integers come back as signed 16-bit values, so 65535 is read as -1, while bands are stored as
// whole hundredths.
TEST_F(ProfileStore, ReadsEveryKeyOfTheTable) {
    HandWrite("[ScreenSaver.Tresk]\n"
              "SpeedGroupSize=5\nSpeedInterval=40\n"
              "RedMin=10\nREDMAX=200\ngreenmin=11\nGreenMax=201\nBlueMin=12\nbluemax=202\n"
              "RedBands=150\nGreenBands=275\nBlueBands=1010\n"
              "ReflectionMode=2\nXReps=3\nYReps=65535\nSwirliness=-2.5\nNumSwirls=.5\n"
              "NumBreaks=7\nSplitLeftRight=1\nSplitInOut=0\nPerspective=1\nRandomized=1\n"
              "Version=9\n");
    // Differs from the 9 in the file, so a read of Version would show.
    SaverSettings.Version = 4;
    ReadAllSettings();
    const SaverSettingsRecord& s = SaverSettings;
    EXPECT_EQ(s.SpeedGroupSize, 5);
    EXPECT_EQ(s.SpeedInterval, 40);
    EXPECT_EQ(s.RedMin, 10);
    EXPECT_EQ(s.RedMax, 200);
    EXPECT_EQ(s.GreenMin, 11);
    EXPECT_EQ(s.GreenMax, 201);
    EXPECT_EQ(s.BlueMin, 12);
    EXPECT_EQ(s.BlueMax, 202);
    // EXPECT_EQ compares doubles exactly, so the expected bands are spelled as the same product
    // with 0.01; a literal such as 2.75 might differ from it in the last bit.
    EXPECT_EQ(s.RedBands, 150 * 0.01);
    EXPECT_EQ(s.GreenBands, 275 * 0.01);
    EXPECT_EQ(s.BlueBands, 1010 * 0.01);
    EXPECT_EQ(s.ReflectionMode, 2);
    EXPECT_EQ(s.XReps, 3);
    EXPECT_EQ(s.YReps, -1);
    EXPECT_EQ(s.Swirliness, -2.5);
    EXPECT_EQ(s.NumSwirls, 0.5);
    EXPECT_EQ(s.NumBreaks, 7);
    EXPECT_EQ(s.SplitLeftRight, 1);
    EXPECT_EQ(s.SplitInOut, 0);
    EXPECT_EQ(s.Perspective, 1);
    EXPECT_EQ(s.Randomized, 1);
    EXPECT_EQ(s.Version, 4); // never read
}

// Absent entries keep the current value where the table says so, and take the fixed
// defaults of the speed and bound entries otherwise.
TEST_F(ProfileStore, AbsentEntriesTakeTheTablesDefaults) {
    // Each value here differs from the initial or fixed one, so the checks can tell a field that
    // was kept from one that was reset.
    SaverSettings.XReps = 5;
    SaverSettings.Swirliness = 1.5;
    SaverSettings.Randomized = 1;
    SaverSettings.RedBands = 3.33;
    SaverSettings.SpeedGroupSize = 99;
    SaverSettings.SpeedInterval = 99;
    SaverSettings.RedMax = 7;
    ReadAllSettings();
    EXPECT_EQ(SaverSettings.XReps, 5);
    EXPECT_EQ(SaverSettings.Swirliness, 1.5);
    EXPECT_EQ(SaverSettings.Randomized, 1);
    // A missing band keeps its current value, but by way of hundredths: 3.33 becomes 333 and then
    // 333 * 0.01.
    EXPECT_EQ(SaverSettings.RedBands, 333 * 0.01);
    // The 99, 99 and 7 set above give way to fixed defaults, because these entries ignore what is
    // in memory.
    EXPECT_EQ(SaverSettings.SpeedGroupSize, 12);
    EXPECT_EQ(SaverSettings.SpeedInterval, 20);
    EXPECT_EQ(SaverSettings.RedMax, 255);
}

// A setting written alone goes under the key it is written under (the bounds in their
// own case), in its form (integers in 16 bits, bands in hundredths, reals as text).
TEST_F(ProfileStore, OneSettingIsWrittenUnderItsKeyInItsForm) {
    // -1 is stored as its unsigned 16-bit pattern, 65535. The double 1.15 lies slightly below
    // 1.15, so cutting off 1.15 * 100 would give 114; the expected 115 guards against that.
    SaverSettings.RedMin = -1;
    SaverSettings.BlueBands = 1.15;
    SaverSettings.SpeedInterval = 40;
    SaverSettings.NumSwirls = 2.5;
    WriteSetting(&SaverSettingsRecord::RedMin);
    WriteSetting(&SaverSettingsRecord::BlueBands);
    WriteSetting(&SaverSettingsRecord::SpeedInterval);
    WriteSetting(&SaverSettingsRecord::NumSwirls);
    // Comparing the whole file also checks the order: new entries are appended as they are
    // written, and nothing else is added.
    EXPECT_EQ(Profile(), "[ScreenSaver.Tresk]\nRedMin=65535\nBlueBands=115\nSpeedInterval=40\n"
                         "NumSwirls=2.5\n");
}

// An entry that already exists is replaced where it stands, so Version stays first here although
// it is not the first one written. The rest are appended in the order of writing.
TEST_F(ProfileStore, PatternWriteInItsOrderWithVersionZero) {
    HandWrite("[ScreenSaver.Tresk]\nVersion=5\n");
    SaverSettings.Version = 7;
    SaverSettings.XReps = -1;
    SaverSettings.Swirliness = -2.25;
    SaverSettings.NumSwirls = 0.5;
    WritePatternSettings();
    EXPECT_EQ(Profile(), "[ScreenSaver.Tresk]\nVersion=0\nXReps=65535\nYReps=6\n"
                         "ReflectionMode=1\nSwirliness=-2.25\nNumSwirls=.5\nRandomized=0\n"
                         "NumBreaks=3\nSplitInOut=1\nSplitLeftRight=0\nPerspective=0\n");

    // In an empty folder no entry has a place yet, so the file shows the true order of writing,
    // with Version fourth after ReflectionMode. ProfilePath() still names the fixture's folder, so
    // the path is built from the new one.
    TempFolder fresh;
    ScopedEnv xdg("XDG_CONFIG_HOME", fresh.File("c").c_str());
    SaverSettings = SaverSettingsRecord{};
    WritePatternSettings();
    EXPECT_EQ(ReadBytes(fresh.File("c/plimora/control.ini")),
              "[ScreenSaver.Tresk]\nXReps=8\nYReps=6\nReflectionMode=1\nVersion=0\n"
              "Swirliness=9\nNumSwirls=3\nRandomized=0\nNumBreaks=3\nSplitInOut=1\n"
              "SplitLeftRight=0\nPerspective=0\n");
}

// The edge cases of the entries' text forms: what a write leaves in the file, and what
// the next read makes of it (or of an entry written by hand).
TEST_F(ProfileStore, EntryFormsWrittenAndReadBack) {
    using Action = std::function<void()>;
    using Read = std::function<double()>;
    // The readers all return double, so that integers, bands and reals can share one table. Each
    // reads the whole profile and picks out its field.
    auto readXReps = [] {
        ReadAllSettings();
        return double(SaverSettings.XReps);
    };
    auto readRedMin = [] {
        ReadAllSettings();
        return double(SaverSettings.RedMin);
    };
    auto readRedBands = [] {
        ReadAllSettings();
        return SaverSettings.RedBands;
    };
    auto readSwirliness = [] {
        SaverSettings = SaverSettingsRecord{}; // a new process: Swirliness starts at 9.0
        ReadAllSettings();
        return SaverSettings.Swirliness;
    };
    // Returns an action that replaces the whole profile with the section and this one line. The
    // pointer is captured by value, as the parameter is gone when the action runs; the text itself
    // must live on, which string literals do.
    auto hand = [this](const char* line) {
        return Action([this, line] { HandWrite(std::string("[ScreenSaver.Tresk]\n") + line); });
    };
    // One case writes an entry, checks its raw text in the file and then checks the value that a
    // read makes of it, so a failure shows which half went wrong.
    struct Case {
        const char* what;
        Action write;
        const char* key;
        const char* stored; // the entry's text afterwards
        Read read;
        double expected;
    };
    // Bands are cut to hundredths, not rounded, and kept in 16 bits: 0.999 gives 99, -1.5 gives
    // -150, stored as 65536 - 150 = 65386 and read back unsigned as 653.86, and 655.36 gives
    // 65536, which wraps to 0. For reals, an empty entry keeps the current value, while text that
    // is no number reads as 0. In the 28-byte case the cut falls after the digits "12", hence
    // 12.0.
    const Case cases[] = {
        {"RedMin found by redMin", [] { WriteInteger("RedMin", 40); }, "RedMin", "40", readRedMin,
         40},
        {"REDMIN found by redMin", hand("REDMIN=41\n"), "RedMin", "41", readRedMin, 41},
        {"XReps -1 as 65535", [] { WriteInteger("XReps", -1); }, "XReps", "65535", readXReps, -1},
        {"band 0.999", [] { WriteHundredths("RedBands", 0.999); }, "RedBands", "99", readRedBands,
         99 * 0.01},
        {"band 1.15", [] { WriteHundredths("RedBands", 1.15); }, "RedBands", "115", readRedBands,
         115 * 0.01}, // the double next to 1.15, shown as "1.15"
        {"band 1.15 read and written again",
         [] {
             // Writing what was read must not let the band creep down by a hundredth each time:
             // 1.15 is stored as 115, read as 115 * 0.01 and stored as 115 again.
             WriteHundredths("RedBands", 1.15);
             ReadAllSettings();
             WriteHundredths("RedBands", SaverSettings.RedBands);
         },
         "RedBands", "115", readRedBands, 115 * 0.01},
        {"band -1.5", [] { WriteHundredths("RedBands", -1.5); }, "RedBands", "65386", readRedBands,
         653.86},
        {"band 1.0", [] { WriteHundredths("RedBands", 1.0); }, "RedBands", "100", readRedBands,
         1.0},
        {"band 2.5", [] { WriteHundredths("RedBands", 2.5); }, "RedBands", "250", readRedBands,
         2.5},
        {"band 10.1", [] { WriteHundredths("RedBands", 10.1); }, "RedBands", "1010", readRedBands,
         10.1},
        {"band 1.239", [] { WriteHundredths("RedBands", 1.239); }, "RedBands", "123", readRedBands,
         1.23},
        {"band 655.36 wraps", [] { WriteHundredths("RedBands", 655.36); }, "RedBands", "0",
         readRedBands, 0.0},
        {"band of no number", [] { WriteHundredths("RedBands", std::nan("")); }, "RedBands", "0",
         readRedBands, 0.0},
        {"Swirliness 12.5", [] { WriteReal("Swirliness", 12.5); }, "Swirliness", "12.5",
         readSwirliness, 12.5},
        {"Swirliness 1e-12: empty, so the current value", [] { WriteReal("Swirliness", 1e-12); },
         "Swirliness", "", readSwirliness, 9.0},
        {"Swirliness -1e-12: a sign alone, so 0", [] { WriteReal("Swirliness", -1e-12); },
         "Swirliness", "-", readSwirliness, 0.0},
        {"Swirliness=abc", hand("Swirliness=abc\n"), "Swirliness", "abc", readSwirliness, 0.0},
        {"Swirliness=2.5e1", hand("Swirliness=2.5e1\n"), "Swirliness", "2.5e1", readSwirliness,
         25.0},
        {"Swirliness=inf", hand("Swirliness=inf\n"), "Swirliness", "inf", readSwirliness, 0.0},
        {"a real read from its first 28 bytes",
         hand("Swirliness=0000000000000000000000000012345\n"), "Swirliness",
         "0000000000000000000000000012345", readSwirliness, 12.0},
        {"Swirliness 1e300 back exactly", [] { WriteReal("Swirliness", 1e300); }, "Swirliness",
         "1e+300", readSwirliness, 1e300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts each case without a file, so no entry of the case before can satisfy a check;
        // removing a file that does not exist is no error.
        std::filesystem::remove(ProfilePath());
        // Reads fall back on the current values for some entries, so these must not carry over
        // between cases either.
        SaverSettings = SaverSettingsRecord{};
        c.write();
        // The raw text is checked before the read, since the read action of a case changes the
        // settings.
        EXPECT_EQ(Entry(c.key), c.stored);
        EXPECT_EQ(c.read(), c.expected);
    }
}

// The given default is returned both when there is no file and when the entry is there but empty.
// Otherwise leading blanks and anything after the number are ignored, so "  -7.25e-1 x" gives
// -0.725.
TEST_F(ProfileStore, ReadRealDefaultsAndText) {
    EXPECT_EQ(ReadReal("Swirliness", 4.5), 4.5);
    HandWrite("[ScreenSaver.Tresk]\nSwirliness=\nNumSwirls=  -7.25e-1 x\n");
    EXPECT_EQ(ReadReal("Swirliness", 4.5), 4.5);
    EXPECT_EQ(ReadReal("NumSwirls", 4.5), -0.725);
}

} // namespace
