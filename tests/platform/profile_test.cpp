// The profile's reading and writing rules, on files in a temporary folder.
#include "platform/core/profile_text.h"
#include "platform/profile.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A hand-edited profile with every form that the reader must accept.
const char* const HandMadeProfile = "; a comment line\n"
                                    "Orphan=1\n"
                                    "[ScreenSaver.Tresk]\n"
                                    "RedMin=40\n"
                                    "  GREENMIN = 17 \n"
                                    "\tblueMin\t=\t 9\r\n"
                                    "Quoted=\"  spaced  \"\n"
                                    "Single='x'\n"
                                    "Unmatched=\"abc\n"
                                    "Mismatched=\"abc'\n"
                                    "Dup=first\n"
                                    "dup=second\n"
                                    "Empty=\n"
                                    "Blank=   \n"
                                    "EmptyQuotes=\"\"\n"
                                    "Neg=-1\n"
                                    "Plus=+7\n"
                                    "Max=65535\n"
                                    "Wrap=70000\n"
                                    "Mixed= 12x\n"
                                    "Letters=abc\n"
                                    "SignOnly=-\n"
                                    "QuotedNumber=\"\t 5\"\n"
                                    "Long=123456789012345678901234567890123\n"
                                    "Equals=a=b\n"
                                    ";Commented=5\n"
                                    "#Hashed=5\n"
                                    "no equals sign here\n"
                                    "[ other ]\n"
                                    "RedMin=99\n"
                                    "[screensaver.TRESK]\n"
                                    "Later=3\n"
                                    "Dup=third\n";

// Each row is read twice, as a number and as text, because the two can differ. An absent or empty
// value gives the default number 4242, while a value that is there but does not start with digits
// gives 0.
struct ReadCase {
    const char* what;
    const char* section;
    const char* key;
    int expectedInt;          // with the default 4242
    const char* expectedText; // with the default "<none>"
};

// Numbers are kept modulo 65536: -1 becomes 65535, 70000 becomes 70000 - 65536 = 4464, and the 33
// digits of Long come down to 17611. A value left empty by trimming and unquoting gives the
// default number, yet its text is empty and not the default. Quotes come off after the outer
// blanks and just as a matching pair, so Quoted keeps its inner blanks. Orphan stands above the
// first heading and belongs to no section, so even the empty section name does not find it.
const ReadCase ReadCases[] = {
    {"key as written", "ScreenSaver.Tresk", "RedMin", 40, "40"},
    {"key in another case", "ScreenSaver.Tresk", "redMin", 40, "40"},
    {"key in capitals", "ScreenSaver.Tresk", "REDMIN", 40, "40"},
    {"section in another case", "SCREENSAVER.tresk", "RedMin", 40, "40"},
    {"blanks around key and value", "ScreenSaver.Tresk", "greenMin", 17, "17"},
    {"tabs and a CR LF line", "ScreenSaver.Tresk", "BlueMin", 9, "9"},
    {"double quotes removed", "ScreenSaver.Tresk", "Quoted", 0, "  spaced  "},
    {"single quotes removed", "ScreenSaver.Tresk", "Single", 0, "x"},
    {"an unmatched quote stays", "ScreenSaver.Tresk", "Unmatched", 0, "\"abc"},
    {"mismatched quotes stay", "ScreenSaver.Tresk", "Mismatched", 0, "\"abc'"},
    {"first of two entries", "ScreenSaver.Tresk", "DUP", 0, "first"},
    {"empty value: default number, empty text", "ScreenSaver.Tresk", "Empty", 4242, ""},
    {"blanks only: empty", "ScreenSaver.Tresk", "Blank", 4242, ""},
    {"empty quotes: empty", "ScreenSaver.Tresk", "EmptyQuotes", 4242, ""},
    {"minus one wraps", "ScreenSaver.Tresk", "Neg", 65535, "-1"},
    {"plus sign", "ScreenSaver.Tresk", "Plus", 7, "+7"},
    {"largest 16-bit number", "ScreenSaver.Tresk", "Max", 65535, "65535"},
    {"modulo 65536", "ScreenSaver.Tresk", "Wrap", 4464, "70000"},
    {"digits up to a letter", "ScreenSaver.Tresk", "Mixed", 12, "12x"},
    {"letters: no digits", "ScreenSaver.Tresk", "Letters", 0, "abc"},
    {"a sign alone: no digits", "ScreenSaver.Tresk", "SignOnly", 0, "-"},
    {"number in quotes", "ScreenSaver.Tresk", "QuotedNumber", 5, "\t 5"},
    {"more digits than 16 bits, text cut at 28", "ScreenSaver.Tresk", "Long", 17611,
     "1234567890123456789012345678"},
    {"value holds an equals sign", "ScreenSaver.Tresk", "Equals", 0, "a=b"},
    {"same section again counts", "ScreenSaver.Tresk", "Later", 3, "3"},
    {"blanks around a section name", "other", "RedMin", 99, "99"},
    {"comment is no entry", "ScreenSaver.Tresk", ";Commented", 4242, "<none>"},
    {"hash comment is no entry", "ScreenSaver.Tresk", "#Hashed", 4242, "<none>"},
    {"entry before any section", "", "Orphan", 4242, "<none>"},
    {"absent key", "ScreenSaver.Tresk", "Absent", 4242, "<none>"},
    {"absent section", "Nowhere", "RedMin", 4242, "<none>"},
};

// One file serves the whole table, since reading must not change it. The rows share the same
// expectations, so the trace is what tells which row failed.
TEST(ProfileRead, HandMadeFormsAsTheTableSays) {
    TempFolder folder;
    const std::string file = folder.File("control.ini");
    WriteBytes(file, HandMadeProfile);
    for (const ReadCase& c : ReadCases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(GetPrivateProfileInt(c.section, c.key, 4242, file.c_str()), c.expectedInt);
        // 29 bytes hold 28 characters and the closing zero, which is where the 33 digits of Long
        // are cut.
        char text[29];
        int n = GetPrivateProfileString(c.section, c.key, "<none>", text, 29, file.c_str());
        EXPECT_STREQ(text, c.expectedText);
        // The count leaves out the closing zero and gives the characters copied, not the length in
        // the file: 28 for Long, 0 for an empty value, 6 for the default text.
        EXPECT_EQ(n, int(std::string(c.expectedText).size()));
    }
}

TEST(ProfileRead, AbsentFileGivesDefaultsAndTheDefaultKeepsItsLow16Bits) {
    TempFolder folder;
    const std::string file = folder.File("none.ini");
    EXPECT_EQ(GetPrivateProfileInt("S", "k", 12, file.c_str()), 12);
    // The low 16 bits of -1 are 0xFFFF, so a caller that passes a negative default gets 65535 and
    // cannot test for a number below zero.
    EXPECT_EQ(GetPrivateProfileInt("S", "k", -1, file.c_str()), 65535);
    // Filled beforehand, so that an empty default is seen to overwrite the buffer and not merely
    // to leave it alone.
    char text[8] = "junk";
    EXPECT_EQ(GetPrivateProfileString("S", "k", "", text, 8, file.c_str()), 0);
    EXPECT_STREQ(text, "");
    // A look-up must not create the file as a side effect.
    EXPECT_FALSE(Exists(file));
}

TEST(ProfileRead, BufferLimitsAndByteOrderMark) {
    TempFolder folder;
    const std::string file = folder.File("control.ini");
    // The first three bytes are the UTF-8 byte order mark. Unless the reader skips them, the first
    // line does not begin with a bracket, [S] is no heading and k is not found.
    WriteBytes(file, "\xEF\xBB\xBF[S]\nk=abcdef\n");
    char text[4];
    // The size includes the closing zero, so 4 bytes take three of the six characters.
    EXPECT_EQ(GetPrivateProfileString("S", "k", "", text, 4, file.c_str()), 3);
    EXPECT_STREQ(text, "abc");
    // One byte has room for the closing zero alone. It must still be written, or the "abc" of the
    // call before would remain.
    EXPECT_EQ(GetPrivateProfileString("S", "k", "", text, 1, file.c_str()), 0);
    EXPECT_STREQ(text, "");
    // The entry exists and the size claims four bytes, so this gives 0 on account of the null
    // pointer alone.
    EXPECT_EQ(GetPrivateProfileString("S", "k", "", nullptr, 4, file.c_str()), 0);
}

// A profile as other programs leave it: CR LF lines, comments, other sections, bytes
// that are no UTF-8, and a last line without its ending.
const std::string Golden = "; settings of the desktop\r\n"
                           "\r\n"
                           "[Desktop]\r\n"
                           "Wallpaper=C:\\WINDOWS\\caf\xE9.bmp\r\n"
                           "[ScreenSaver]\r\n"
                           "Password=\x91\xE9\xFF!x\r\n"
                           "; keep me\r\n"
                           "[ScreenSaver.Tresk]\r\n"
                           "XReps = 8\r\n"
                           "  Swirliness=9\r\n"
                           "\r\n"
                           "; about the next one\r\n"
                           "[Other]\r\n"
                           "k=\xC3\x28\xFE v\r\n"
                           "last=no line ending";

// Replaces the first occurrence of from in a copy of the text, so Golden itself stays as it is.
// The caller must pass enough context to make that first occurrence the right one. If from is
// missing, the expectation reports it and replace then throws std::out_of_range, which ends the
// test.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
}

// The expected text is the whole file after the write, so a byte changed anywhere else fails the
// case too.
struct WriteCase {
    const char* what;
    const char* section;
    const char* key;
    const char* value;
    std::string expected;
};

TEST(ProfileWrite, KeepsEveryOtherByteOfAGoldenProfile) {
    // A replacement touches the value alone: the blanks around the equals sign and the key's
    // spelling in the file stay, whatever case the caller used. A new entry goes right after the
    // section's last entry, so the comment above [Other] stays next to that heading. Golden's last
    // line has no ending; adding after it first supplies the missing CR LF, or the new entry would
    // run on into the old value. A new section also gets a blank line before its heading.
    const WriteCase cases[] = {
        {"replaces in place", "ScreenSaver.Tresk", "XReps", "12",
         Replaced(Golden, "XReps = 8\r\n", "XReps = 12\r\n")},
        {"keeps the key's spelling", "screensaver.tresk", "XREPS", "65535",
         Replaced(Golden, "XReps = 8\r\n", "XReps = 65535\r\n")},
        {"adds at the end of the section, before blank lines and comments", "ScreenSaver.Tresk",
         "NumSwirls", "3",
         Replaced(Golden, "  Swirliness=9\r\n", "  Swirliness=9\r\nNumSwirls=3\r\n")},
        {"replaces high bytes with high bytes", "ScreenSaver", "Password", "\xA0\xFE\x92",
         Replaced(Golden, "Password=\x91\xE9\xFF!x", "Password=\xA0\xFE\x92")},
        {"replaces the last line, which keeps having no ending", "Other", "last", "1",
         Replaced(Golden, "last=no line ending", "last=1")},
        {"adds to a section that ends the file", "Other", "new", "2", Golden + "\r\nnew=2\r\n"},
        {"adds a section at the end", "New Section", "Key", "v",
         Golden + "\r\n\r\n[New Section]\r\nKey=v\r\n"},
    };
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an untouched Golden in a folder of its own, so no case sees the
        // write of another.
        TempFolder folder;
        const std::string file = folder.File("control.ini");
        WriteBytes(file, Golden);
        EXPECT_EQ(WritePrivateProfileString(c.section, c.key, c.value, file.c_str()), 1);
        EXPECT_EQ(ReadBytes(file), c.expected);
        char text[29];
        // The read uses the caller's spelling of section and key, so it also shows that the
        // written entry is found without regard to case.
        GetPrivateProfileString(c.section, c.key, "<none>", text, 29, file.c_str());
        EXPECT_STREQ(text, c.value);
    }
}

TEST(ProfileWrite, LineFeedFilesGetLineFeeds) {
    TempFolder folder;
    const std::string file = folder.File("control.ini");
    WriteBytes(file, "[A]\nx=1\n\n[B]\ny=2\n");
    ASSERT_EQ(WritePrivateProfileString("A", "z", "3", file.c_str()), 1);
    // The file already ends in a line feed, so a single further one makes the blank line before
    // [C]. Compare the CR LF file above, where the last line had to be ended first.
    ASSERT_EQ(WritePrivateProfileString("C", "w", "4", file.c_str()), 1);
    EXPECT_EQ(ReadBytes(file), "[A]\nx=1\nz=3\n\n[B]\ny=2\n\n[C]\nw=4\n");

    // A file that ends in the CR of a line ending: the line feed completes it, and the
    // entry before keeps its value.
    WriteBytes(file, "[A]\nk=abc\r");
    // The result 0 means that k was found with a value without digits; 7 would mean that the lone
    // CR had hidden the entry.
    EXPECT_EQ(GetPrivateProfileInt("A", "k", 7, file.c_str()), 0);
    ASSERT_EQ(WritePrivateProfileString("A", "new", "1", file.c_str()), 1);
    EXPECT_EQ(ReadBytes(file), "[A]\nk=abc\r\nnew=1\n");
    char text[8];
    GetPrivateProfileString("A", "k", "", text, 8, file.c_str());
    EXPECT_STREQ(text, "abc");
}

TEST(ProfileWrite, NewFileAndRewritingTheSameValue) {
    TempFolder folder;
    const std::string file = folder.File("fresh.ini");
    ASSERT_EQ(WritePrivateProfileString("ScreenSaver.Tresk", "XReps", "8", file.c_str()), 1);
    ASSERT_EQ(WritePrivateProfileString("ScreenSaver.Tresk", "YReps", "6", file.c_str()), 1);
    // The third write differs from the first only in the key's case. It must find XReps, keep that
    // spelling and add no second line.
    ASSERT_EQ(WritePrivateProfileString("ScreenSaver.Tresk", "xreps", "8", file.c_str()), 1);
    EXPECT_EQ(ReadBytes(file), "[ScreenSaver.Tresk]\nXReps=8\nYReps=6\n");
}

// [A] and [a] count as one section in two pieces. A write has to search both for the key before it
// decides to add an entry.
TEST(ProfileWrite, ReplacesTheFirstOfTwoEntriesAcrossSectionsOfOneName) {
    TempFolder folder;
    const std::string file = folder.File("control.ini");
    WriteBytes(file, "[A]\nx=0\n[B]\nk=b\n[a]\nK = 1\nk=2\n");
    // The name is trimmed to "a" before matching. The first piece has no k, so the search goes on
    // to [a], passes over the k of [B], and replaces K = 1. The later k=2 stays, as the reader
    // takes the first entry anyway.
    ASSERT_EQ(WritePrivateProfileString(" a ", "k", "9", file.c_str()), 1);
    EXPECT_EQ(ReadBytes(file), "[A]\nx=0\n[B]\nk=b\n[a]\nK = 9\nk=2\n");
    // A key found in neither piece is added to the first one, after x=0, and not at the end of the
    // file.
    ASSERT_EQ(WritePrivateProfileString("A", "new", "n", file.c_str()), 1);
    EXPECT_EQ(ReadBytes(file), "[A]\nx=0\nnew=n\n[B]\nk=b\n[a]\nK = 9\nk=2\n");
}

// Values that the reader would otherwise trim or unquote are written in quotes, so that
// every value, a scrambled password above all, comes back byte for byte.
TEST(ProfileWrite, EveryValueReadsBackAsWritten) {
    // Stored bare, "A" in quotes would come back as A, " lead" as lead, and two blanks as an empty
    // text. The longest value has 26 characters, below the 28 that the buffer below can take, so
    // no difference can come from cutting.
    const char* const values[] = {
        "\"A\"", "'q'",  "\"",      "'",   " lead",        "trail\t",
        "  ",    "\"\"", "a\"b\"c", "=[]", "\x7F\x81\xFF", "12345678901234567890123456",
    };
    TempFolder folder;
    const std::string file = folder.File("control.ini");
    // The values go into the same entry one after another, so each write must also replace the
    // previous value whole, with any quotes it was stored in.
    for (const char* value : values) {
        SCOPED_TRACE(value);
        ASSERT_EQ(WritePrivateProfileString("ScreenSaver", "Password", value, file.c_str()), 1);
        char text[29];
        GetPrivateProfileString("ScreenSaver", "Password", "<none>", text, 29, file.c_str());
        EXPECT_STREQ(text, value);
    }
}

TEST(ProfileWrite, RefusesWhatALineCannotHoldAndLeavesTheFile) {
    struct Refused {
        const char* section;
        const char* key;
        const char* value;
    };
    // Each row would be read back as something else: a line break splits the value, a=b becomes
    // key a with value b, [k looks like a heading and ;k like a comment. A key of blanks is empty
    // once trimmed. In the Windows function of this name a null key or value deletes; here null is
    // refused like the rest.
    const Refused refused[] = {
        {"S", "k", "two\nlines"}, {"S", "k", "cr\r"}, {"S", "a=b", "v"},   {"S", "", "v"},
        {"S", "  ", "v"},         {"S]", "k", "v"},   {"", "k", "v"},      {"S", "[k", "v"},
        {"S", ";k", "v"},         {"S\nT", "k", "v"}, {nullptr, "k", "v"}, {"S", nullptr, "v"},
        {"S", "k", nullptr},
    };
    TempFolder folder;
    const std::string file = folder.File("control.ini");
    WriteBytes(file, Golden);
    for (const Refused& r : refused) {
        EXPECT_EQ(WritePrivateProfileString(r.section, r.key, r.value, file.c_str()), 0);
        // Compared after every call and not once at the end, so that the refusal that altered the
        // file is the one reported.
        EXPECT_EQ(ReadBytes(file), Golden);
    }
}

TEST(ProfileFile, LongLinesAndLargeFiles) {
    TempFolder folder;
    const std::string file = folder.File("control.ini");
    // 16 << 20 is 16,777,216 characters on a single line, which rules out a line buffer of fixed
    // size in the reader.
    const std::string longValue(16 << 20, 'x');
    std::string content = "[S]\nlong=" + longValue + "\n";
    for (int i = 0; i < 20000; ++i)
        content += "k" + std::to_string(i) + "=" + std::to_string(i) + "\n";
    WriteBytes(file, content);
    // The last of 20000 entries is found only if reading goes on past the long line to the end.
    // 19999 is below 65536 and so comes back unreduced.
    EXPECT_EQ(GetPrivateProfileInt("S", "k19999", 0, file.c_str()), 19999);
    char text[29];
    GetPrivateProfileString("S", "long", "", text, 29, file.c_str());
    EXPECT_EQ(std::string(text), longValue.substr(0, 28));
    ASSERT_EQ(WritePrivateProfileString("S", "k0", "zero", file.c_str()), 1);
    // The line feeds on both sides tie the match to the whole line k0=0. The long line in front
    // and the thousands of entries behind must come through the rewrite unchanged.
    EXPECT_EQ(ReadBytes(file), Replaced(content, "\nk0=0\n", "\nk0=zero\n"));
}

} // namespace

// How the reader matches the names of sections and keys; the fuzz target relies on it too.
TEST(ProfileNames, MatchTrimmedWithoutRegardToCase) {
    struct Case {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {"XReps", "xreps", true},
        {" \tScreenSaver.Tresk ", "SCREENSAVER.TRESK", true},
        {"\xE9t\xE9", "\xC9T\xC9", true}, // the ANSI set's capitals
        {"", "  ", true},
        {"XReps", "YReps", false},
        {"X Reps", "XReps", false}, // blanks inside a name count
        {"XRep", "XReps", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " | " + c.b);
        EXPECT_EQ(SameProfileName(c.a, c.b), c.same);
        // Matching must not depend on the order. Swapping the names also tries XRep against XReps
        // with the longer name first, so a comparison that stops at the end of one name is caught.
        EXPECT_EQ(SameProfileName(c.b, c.a), c.same);
    }
}
