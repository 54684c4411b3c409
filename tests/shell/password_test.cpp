#include "shared/shell_state.h"
#include "shared/shell_strings.h"
#include "shell/password.h"
#include "shell/password_gate.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <sys/stat.h>

namespace {

std::string Encoded(const std::string& text) {
    char buffer[64];
    std::strcpy(buffer, text.c_str());
    EncodePassword(buffer);
    return buffer;
}

TEST(Password, AcceptableBytes) {
    struct Case {
        BYTE value;
        bool acceptable;
    };
    const Case cases[] = {
        {0x01, false}, {0x20, false}, {0x21, true},  {0x3C, true},  {0x3D, false}, {0x5B, false},
        {0x5C, true},  {0x5D, false}, {0x7E, true},  {0x7F, false}, {0x90, false}, {0x91, true},
        {0x92, true},  {0x93, false}, {0x9F, false}, {0xA0, true},  {0xFF, true},
    };
    for (const Case& c : cases) {
        // Starting from zero, an accepted value shows up unchanged (0 ^ 0x21 = 0x21) and a refused
        // one leaves the zero.
        BYTE b = 0;
        EXPECT_EQ(XorIfAcceptable(&b, c.value), c.acceptable ? 1 : 0) << int(c.value);
        EXPECT_EQ(b, c.acceptable ? c.value : 0);
    }
    int acceptable = 0;
    for (int v = 0; v < 256; ++v) {
        BYTE b = 0;
        acceptable += XorIfAcceptable(&b, WORD(v));
    }
    // 91 of the 94 values from 0x21 to 0x7E (0x3D, 0x5B and 0x5D are out), then 0x91 and 0x92,
    // then 96 from 0xA0 up: 189.
    EXPECT_EQ(acceptable, (0x7E - 0x21 + 1 - 3) + 2 + (0xFF - 0xA0 + 1));
    // A start other than zero shows the exclusive or: 0x10 ^ 0x51 = 0x41.
    BYTE b = 0x10;
    EXPECT_EQ(XorIfAcceptable(&b, 0x1251), 1); // only the low 8 bits take part
    EXPECT_EQ(b, 0x41);
}

TEST(Password, StoredForms) {
    struct Case {
        const char* text;
        const char* stored;
    };
    const Case cases[] = {
        {"abc", "ABA"},
        {"ABC", "ABA"},
        {"aBc", "ABA"},
        {"", ""},
        {"a", "\x40"},                 // one pass of two steps
        {"\xE9t\xE9", "\xC9\x54\xCB"}, // accented small letters upper-cased first
        {"AA(", "'f'"},                // a stored form between quotes
        {"password1234567890ab",
         "\x68\x38\x79\x2A\x79\x2E\x70\x22\x66\x76\x3E\x58\x5C\x2E\x72\x64\x34\x56\x41\x51"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Encoded(c.text), c.stored) << c.text;
}

TEST(Password, EncodingKeepsTheLengthAndNeverMakesAZeroByte) {
    // The fixed seed gives the same texts on every run, so a failure can be repeated.
    uint32_t state = 12345;
    for (int round = 0; round < 20000; ++round) {
        char text[PasswordBufferSize];
        // Lengths cycle from 1 to PasswordLength, which leaves room for the closing zero.
        int n = 1 + round % PasswordLength;
        for (int i = 0; i < n; ++i) {
            state = state * 1103515245u + 12345u;
            // The remainder is 0 to 254, so each byte is 1 to 255 and cannot end the text early.
            text[i] = char(1 + (state >> 16) % 255);
        }
        text[n] = '\0';
        // The encoding overwrites its argument, so the input is kept for the failure message.
        char copy[PasswordBufferSize];
        std::memcpy(copy, text, sizeof text);
        EncodePassword(text);
        ASSERT_EQ(int(std::strlen(text)), n) << copy;
    }
}

TEST(Password, CheckEncodesTheTypedTextAndIgnoresCase) {
    EXPECT_EQ(CheckPassword("abc", "ABA"), 1);
    EXPECT_EQ(CheckPassword("AbC", "ABA"), 1);
    EXPECT_EQ(CheckPassword("abc", "aba"), 1); // the stored form differs in case only
    EXPECT_EQ(CheckPassword("abd", "ABA"), 0);
    EXPECT_EQ(CheckPassword("ab", "ABA"), 0);
    EXPECT_EQ(CheckPassword("", ""), 1);
    EXPECT_EQ(CheckPassword("", "ABA"), 0);
    std::string twenty = "password1234567890ab";
    std::string stored = Encoded(twenty);
    EXPECT_EQ(CheckPassword((twenty + "zzz").c_str(), stored.c_str()), 1); // 20 bytes count
}

class PasswordStore : public ::testing::Test {
  protected:
    // The variable must point into the temporary folder before the profile is used, and the
    // section and key names must be loaded before a test reads or stores.
    void SetUp() override {
        xdg_ = std::make_unique<ScopedEnv>("XDG_CONFIG_HOME", folder_.File("config").c_str());
        LoadSectionName();
        LoadShellStrings();
    }
    std::string ProfilePath() const { return folder_.File("config/plimora/control.ini"); }
    void HandWrite(const std::string& text) {
        std::filesystem::create_directories(folder_.File("config/plimora"));
        WriteBytes(ProfilePath(), text);
    }
    TempFolder folder_;
    std::unique_ptr<ScopedEnv> xdg_;
};

// Whatever bytes the stored form holds, quotes at both ends included, they come back
// from the profile byte for byte.
TEST_F(PasswordStore, StoredPasswordsComeBackWhole) {
    const char* const passwords[] = {"abc", "AA(", "password1234567890ab", "\xE9t\xE9", ""};
    for (const char* password : passwords) {
        SCOPED_TRACE(password);
        ASSERT_EQ(StorePassword(password), 1);
        char stored[PasswordBufferSize];
        ReadStoredPassword(stored);
        EXPECT_EQ(std::string(stored), Encoded(password));
        EXPECT_EQ(CheckPassword(password, stored), 1);
    }
    // The search stops at the equals sign because the last password stored was the empty one.
    EXPECT_NE(ReadBytes(ProfilePath()).find("[ScreenSaver]\nPassword="), std::string::npos);
}

TEST_F(PasswordStore, NoProfileMeansNoPassword) {
    // The junk shows that a missing entry clears the buffer instead of leaving it as it was.
    char stored[PasswordBufferSize] = "junk";
    ReadStoredPassword(stored);
    EXPECT_STREQ(stored, "");
    EXPECT_EQ(CheckPassword("", stored), 1);
}

TEST_F(PasswordStore, ProtectionFlagIsReadAnewAtEveryCall) {
    EXPECT_EQ(ReadProtectionFlag(), 0);
    const char* const entries[] = {"PWProtected=",  "PWProtected=0", "PWProtected=abc",
                                   "pwprotected=1", "PWProtected=2", "PWProtected= 1x"};
    // Text counts as 0, the key matches in any case, 2 stays 2, and " 1x" gives 1: the blank is
    // skipped and reading stops at the x.
    const WORD flags[] = {0, 0, 0, 1, 2, 1};
    for (size_t i = 0; i < std::size(entries); ++i) {
        HandWrite(std::string("[ScreenSaver.Tresk]\n") + entries[i] + "\n");
        EXPECT_EQ(ReadProtectionFlag(), flags[i]) << entries[i];
    }
}

} // namespace

// The scramble can be undone, so whatever rights a hand-made profile had, storing a
// password leaves it to its owner alone, even when the stored text does not change; the
// owner's own rights and the rest of the file stay.
TEST_F(PasswordStore, StoringAPasswordMakesTheProfileTheOwnersAlone) {
    struct Case {
        mode_t before;
        mode_t after;
    };
    const Case cases[] = {{0644, 0600}, {0666, 0600}, {0600, 0600}, {0640, 0600}, {0755, 0700}};
    for (const Case& c : cases) {
        for (const char* existing : {"", "[ScreenSaver]\nPassword=ABC\n"}) {
            SCOPED_TRACE(testing::Message() << std::oct << c.before << " " << existing);
            HandWrite(std::string("[Other]\nKey=1\n") + existing);
            ASSERT_EQ(chmod(ProfilePath().c_str(), c.before), 0);
            ASSERT_EQ(StorePassword("abc"), 1);
            struct stat st;
            ASSERT_EQ(stat(ProfilePath().c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, c.after);
            EXPECT_NE(ReadBytes(ProfilePath()).find("[Other]\nKey=1\n"), std::string::npos);
        }
    }
}
