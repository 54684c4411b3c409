/*
 * Checks the text rules of the platform layer: capitals and comparison in the ANSI set, decimal
 * text to a 16-bit number or a double, and ANSI to UTF-8 and back. Most tests walk a table of
 * inputs and exact results. The conversions from decimal take a length beside the pointer and must
 * not read past it. The tests share no data, but the locale test changes a setting of the whole
 * process and has to put it back.
 */
#include "platform/text.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstring>
#include <string>

namespace {

TEST(AnsiText, UpperCasingByTheAnsiSet) {
    struct Case {
        BYTE small, capital;
    };
    // 0xE0 to 0xFE lie 0x20 above their capitals, 0x9A, 0x9C and 0x9E only 0x10, and 0xFF goes to
    // 0x9F. The signs 0xF7 and 0xD7 are no letters, and 0xDF and 0xB5 have no capital in the set.
    const Case cases[] = {
        {'a', 'A'},   {'z', 'Z'},   {'A', 'A'},   {'0', '0'},   {'[', '['},
        {'{', '{'},   {0xE0, 0xC0}, {0xE9, 0xC9}, {0xF6, 0xD6}, {0xFE, 0xDE},
        {0xF7, 0xF7}, {0xFF, 0x9F}, {0x9A, 0x8A}, {0x9C, 0x8C}, {0x9E, 0x8E},
        {0xDF, 0xDF}, {0xB5, 0xB5}, {0xD7, 0xD7}, {0x80, 0x80}, {0xC9, 0xC9},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AnsiUpperChar(c.small), c.capital) << int(c.small);
    char text[] = "aBc\xE9\xFF-z";
    // The text is changed in place and the same pointer returned, so it must be writable.
    EXPECT_EQ(AnsiUpper(text), text);
    EXPECT_STREQ(text, "ABC\xC9\x9F-Z");
}

TEST(AnsiText, ComparisonIgnoresCaseAndNothingElse) {
    EXPECT_EQ(lstrcmpi("abc", "ABC"), 0);
    EXPECT_EQ(lstrcmpi("aBc\xE9", "AbC\xC9"), 0);
    EXPECT_EQ(lstrcmpi("", ""), 0);
    EXPECT_NE(lstrcmpi("abc", "abd"), 0);
    EXPECT_NE(lstrcmpi("abc", "ab"), 0);
    EXPECT_NE(lstrcmpi("[", "{"), 0); // 0x5B and 0x7B differ by the case bit, but are no letters
    EXPECT_NE(lstrcmpi("\xF7", "\xD7"), 0);
    // Every pair of bytes compares equal exactly when both have the same capital, and
    // only letters share a capital with another byte.
    int equalPairs = 0;
    // Starts at 1, as a zero byte would end the string.
    for (int a = 1; a < 256; ++a)
        for (int b = 1; b < 256; ++b) {
            char ta[2] = {char(a), 0}, tb[2] = {char(b), 0};
            if (a != b && lstrcmpi(ta, tb) == 0)
                ++equalPairs;
        }
    // 0xE0 to 0xFE are 31 bytes, 30 without 0xF7. That makes 60 letters, and 120 ordered pairs.
    EXPECT_EQ(equalPairs, 2 * (26 + 30 + 4)); // a-z, à-þ but ÷, š œ ž ÿ; both orders
    EXPECT_EQ(lstrlen("\x91\xE9x"), 3);
}

TEST(DecimalConversion, IntegerRule) {
    struct Case {
        const char* text;
        WORD value;
    };
    // Blanks and tabs are skipped, a line feed is not. One sign may follow, with the digits
    // directly after it. The result is modulo 65536: -3 gives 65536 - 3 = 65533.
    const Case cases[] = {
        {"0", 0},
        {"65535", 65535},
        {"65536", 0},
        {"70000", 4464},
        {" 12x", 12},
        {"\t\t-3", 65533},
        {"+7", 7},
        {"-", 0},
        {"abc", 0},
        {"", 0},
        {"  ", 0},
        {"- 5", 0},
        {"\n5", 0},
        {"--5", 0},
        {"007", 7},
        {"-32768", 32768},
        {"123456789012345678901234567890123", 17611},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecimalToWord(c.text, std::strlen(c.text)), c.value) << c.text;
    EXPECT_EQ(DecimalToWord("12345", 3), 123);
}

TEST(DecimalConversion, RealGrammarWithoutTheLibrarysExtensions) {
    struct Case {
        const char* text;
        double value;
    };
    // An exponent without digits is dropped, so 1e+ is 1. Hexadecimal stops at the x and gives 0.
    // Too large a number becomes DBL_MAX with its sign, not infinity.
    const Case cases[] = {
        {"2.5e1", 25.0},
        {"12.5", 12.5},
        {"-2.5", -2.5},
        {".5", 0.5},
        {"5.", 5.0},
        {"+3", 3.0},
        {" \t\n\v\f\r7", 7.0},
        {"1E2", 100.0},
        {"1e+2", 100.0},
        {"1e-2", 0.01},
        {"1e", 1.0},
        {"1e+", 1.0},
        {"2.5e1x", 25.0},
        {"3.14abc", 3.14},
        {"abc", 0.0},
        {"", 0.0},
        {".", 0.0},
        {"-", 0.0},
        {"-.", 0.0},
        {"e5", 0.0},
        {"inf", 0.0},
        {"-infinity", 0.0},
        {"nan", 0.0},
        {"NAN(123)", 0.0},
        {"0x1p4", 0.0},
        {"0x10", 0.0},
        {"1,5", 1.0},
        {"1e999", DBL_MAX},
        {"-1e999", -DBL_MAX},
        {"1e-400", 0.0},
        {"4.9e-324", 4.9e-324},
        {"1.7976931348623157e+308", DBL_MAX},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecimalToReal(c.text, std::strlen(c.text)), c.value) << c.text;
    EXPECT_EQ(DecimalToReal("1.25", 3), 1.2);
    // -0.0 equals 0.0, so only the sign bit tells them apart.
    EXPECT_TRUE(std::signbit(DecimalToReal("-0", 2)));
}

TEST(DecimalConversion, PointIsAPointInAnyLocale) {
    const char* chosen = std::setlocale(LC_ALL, "de_DE.UTF-8");
    if (chosen == nullptr)
        chosen = std::setlocale(LC_ALL, "fr_FR.UTF-8");
    EXPECT_EQ(DecimalToReal("2.5", 3), 2.5);
    // Restored before the skip, which leaves the test; later tests would otherwise run with a
    // decimal comma.
    std::setlocale(LC_ALL, "C");
    if (chosen == nullptr)
        GTEST_SKIP() << "no locale with a decimal comma on this machine";
}

TEST(AnsiUtf8, EveryByteGoesThereAndBack) {
    std::string all;
    for (int c = 1; c < 256; ++c)
        all.push_back(char(c));
    std::string utf8 = AnsiToUtf8(all);
    std::string back = "unchanged";
    ASSERT_TRUE(Utf8ToAnsi(utf8, back));
    EXPECT_EQ(back, all);
    EXPECT_EQ(AnsiToUtf8("caf\xE9 \x80"), "caf\xC3\xA9 \xE2\x82\xAC");
    // 0x81 has no character in Windows-1252 and travels as U+0081, so that it can come back.
    EXPECT_EQ(AnsiToUtf8("\x9F\x81"), "\xC5\xB8\xC2\x81");
}

TEST(AnsiUtf8, CharactersOutsideTheSetAreRefused) {
    const char* const refused[] = {"\xC4\x80", "\xE6\x97\xA5", "ok\xFF", "\xC3"};
    for (const char* text : refused) {
        // The output must stay untouched even for "ok\xFF", where two good characters come before
        // the bad byte.
        std::string out = "unchanged";
        EXPECT_FALSE(Utf8ToAnsi(text, out)) << text;
        EXPECT_EQ(out, "unchanged");
    }
}

} // namespace
