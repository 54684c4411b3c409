/*
 * Checks that the loaders fill the shared text buffers with the expected strings and that the
 * buffers keep their sizes. Each test first overwrites a buffer, then calls the loader and
 * compares. The loaders write to global state, so the texts stay in place after a test ends.
 */
#include "shared/shell_state.h"
#include "shared/shell_strings.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(ShellStrings, LoadedFromTheStringTableWithinTheirBuffers) {
    // With x in every byte, a text left over from an earlier load cannot pass for a fresh one.
    std::memset(&ShellStrings, 'x', sizeof ShellStrings);
    LoadShellStrings();
    struct Case {
        const char* field;
        const char* text;
        size_t size;
        size_t bufferSize;
    };
    // The size is written out by hand and compared with the sizeof beside it, so a changed buffer
    // length fails here.
    const Case cases[] = {
        {"ProtectedKey", ShellStrings.ProtectedKey, 22, sizeof ShellStrings.ProtectedKey},
        {"ProfileFile", ShellStrings.ProfileFile, 13, sizeof ShellStrings.ProfileFile},
        {"SharedSection", ShellStrings.SharedSection, 22, sizeof ShellStrings.SharedSection},
        {"PasswordKey", ShellStrings.PasswordKey, 16, sizeof ShellStrings.PasswordKey},
        {"MismatchText", ShellStrings.MismatchText, 255, sizeof ShellStrings.MismatchText},
        {"ChangeCaption", ShellStrings.ChangeCaption, 30, sizeof ShellStrings.ChangeCaption},
        {"WrongOldText", ShellStrings.WrongOldText, 255, sizeof ShellStrings.WrongOldText},
        {"HelpFile", ShellStrings.HelpFile, 13, sizeof ShellStrings.HelpFile},
        {"HelpMemoryText", ShellStrings.HelpMemoryText, 255, sizeof ShellStrings.HelpMemoryText},
        {"ContactLine", ShellStrings.ContactLine, 255, sizeof ShellStrings.ContactLine},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.bufferSize, c.size) << c.field;
        // Strictly less, because the closing zero needs a byte too: "control.ini" has 11
        // characters and takes 12 of its 13 bytes.
        EXPECT_LT(std::strlen(c.text), c.size) << c.field;
    }
    EXPECT_STREQ(ShellStrings.ProtectedKey, "PWProtected");
    EXPECT_STREQ(ShellStrings.ProfileFile, "control.ini");
    EXPECT_STREQ(ShellStrings.SharedSection, "ScreenSaver");
    EXPECT_STREQ(ShellStrings.PasswordKey, "Password");
    EXPECT_STREQ(ShellStrings.MismatchText,
                 "The values for New Password and Retype New Password do not match.\n\nTry again.");
    EXPECT_STREQ(ShellStrings.ChangeCaption, "Change Password");
    EXPECT_STREQ(ShellStrings.WrongOldText, "The value for Old Password is not correct.\n\nCheck "
                                            "your screen-saver password, and then try again.");
    EXPECT_STREQ(ShellStrings.HelpFile, "tresk.hlp");
    EXPECT_STREQ(ShellStrings.HelpMemoryText,
                 "Not enough memory to start Help.\n\nQuit one or more applications to increase "
                 "available memory, and then try again.");
    // Only the length of this text is checked, so its wording can change without touching the
    // test.
    EXPECT_GT(std::strlen(ShellStrings.ContactLine), 10u);
}

TEST(ShellStrings, SectionNameAndShortName) {
    // Here sizeof covers the whole array, 40 bytes, of which "ScreenSaver.Tresk" and its closing
    // zero take 18.
    std::memset(SectionName, 'x', sizeof SectionName);
    LoadSectionName();
    EXPECT_STREQ(SectionName, "ScreenSaver.Tresk");
    EXPECT_EQ(sizeof SectionName, 40u);
    EXPECT_STREQ(ShortName, "Tresk");
    EXPECT_EQ(sizeof ShortName, 40u);
}

} // namespace
