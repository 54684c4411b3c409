// The build's own installation tools: icon-rows makes icon 100 from the drawn icon (each
// pixel the nearest of the 16 colours once saturated, or transparent), install-files writes the
// help page, and both refuse bad arguments.

#include "resources/icon.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

// Returns the exit code, or -1 when the shell could not be started or did not exit normally, so -1
// never matches an expected code. The redirection is appended to the text and hides the complaints
// that refused arguments provoke.
int RunCommand(const std::string& command) {
    const int status = std::system((command + " 2>/dev/null").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Writes rows from top to bottom, 4 bytes a pixel; the row stride of 0 tells libpng that they are
// tightly packed. The caller must supply width * height * 4 bytes, as the size is not checked
// here.
bool WriteRgba(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = PNG_FORMAT_RGBA;
    return png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr) != 0;
}

// The quoted rows of a file that icon-rows wrote.
std::vector<std::string> RowsOf(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    const std::string source = text.str();
    std::vector<std::string> rows;
    // Only lower-case hex digits and dots match, followed by a quote and a comma. A row with any
    // other character is passed over, so it shows up as a wrong row count in the caller.
    const std::regex row("\"([0-9a-f.]*)\",");
    for (auto it = std::sregex_iterator(source.begin(), source.end(), row);
         it != std::sregex_iterator(); ++it)
        rows.push_back((*it)[1]);
    return rows;
}

struct PixelCase {
    uint8_t r, g, b, a;
    char digit;
};

// The two magenta cases pin the alpha limit: 128 is still drawn, 127 is transparent.
TEST(IconRows, EachPixelIsTheNearestColourOrTransparent) {
    // Greys stay greys; a colour moves twice as far from its grey before the nearest is
    // taken, so a dark red comes out red and the drawing's lime yellow.
    const PixelCase cases[] = {
        {0, 0, 0, 255, '0'},          {0xC0, 0xC0, 0xC0, 255, '7'}, {0x90, 0x90, 0x90, 255, '8'},
        {0xFF, 0xFF, 0xFF, 255, 'f'}, {0x80, 0, 0, 255, '9'},       {0x70, 0x10, 0x10, 255, '1'},
        {250, 10, 5, 255, '9'},       {20, 240, 250, 255, 'e'},     {200, 200, 60, 255, 'b'},
        {0xCF, 0xEC, 0x24, 255, 'b'}, {0xFF, 0, 0xFF, 128, 'd'},    {0xFF, 0, 0xFF, 127, '.'},
        {0xFF, 0xFF, 0xFF, 0, '.'},
    };
    const int count = int(std::size(cases));
    std::vector<uint8_t> rgba(32 * 32 * 4, 0);
    // The 13 cases repeat over the 1024 pixels. As 32 is no multiple of 13, each row starts at
    // another case than the row above: row 0 at case 0, row 1 at case 6 (32 % 13). A tool that
    // swapped rows and columns would therefore fail.
    for (int i = 0; i < 32 * 32; ++i) {
        const PixelCase& c = cases[i % count];
        rgba[size_t(i) * 4 + 0] = c.r;
        rgba[size_t(i) * 4 + 1] = c.g;
        rgba[size_t(i) * 4 + 2] = c.b;
        rgba[size_t(i) * 4 + 3] = c.a;
    }
    TempFolder folder;
    ASSERT_TRUE(WriteRgba(folder.File("icon.png"), 32, 32, rgba));
    // The picture comes first, then the file to write. The single quotes keep a temporary path
    // with spaces in one argument.
    ASSERT_EQ(RunCommand(std::string(ICON_ROWS) + " '" + folder.File("icon.png") + "' '" +
                         folder.File("rows.cpp") + "'"),
              0);
    const std::vector<std::string> rows = RowsOf(folder.File("rows.cpp"));
    ASSERT_EQ(rows.size(), 32u);
    for (int i = 0; i < 32 * 32; ++i) {
        const PixelCase& c = cases[i % count];
        // Must stop the test on a short row, because the next check indexes into it. Pixel 40, for
        // example, is row 1, column 8 and case 1, so '7' is expected there.
        ASSERT_EQ(rows[size_t(i / 32)].size(), 32u);
        EXPECT_EQ(rows[size_t(i / 32)][size_t(i % 32)], c.digit)
            << int(c.r) << "," << int(c.g) << "," << int(c.b) << " alpha " << int(c.a);
    }
}

// Exit code 1 stands for a file that cannot be used, 2 for missing arguments.
TEST(IconRows, RefusesAPictureItCannotUse) {
    TempFolder folder;
    const std::string out = " '" + folder.File("rows.cpp") + "'";
    // One pixel wider than the 32 x 32 that the tool accepts.
    ASSERT_TRUE(WriteRgba(folder.File("big.png"), 33, 32, std::vector<uint8_t>(33 * 32 * 4, 255)));
    std::ofstream(folder.File("text.png")) << "not a picture\n";
    EXPECT_EQ(RunCommand(std::string(ICON_ROWS) + " '" + folder.File("big.png") + "'" + out), 1);
    EXPECT_EQ(RunCommand(std::string(ICON_ROWS) + " '" + folder.File("text.png") + "'" + out), 1);
    EXPECT_EQ(RunCommand(std::string(ICON_ROWS) + " '" + folder.File("absent.png") + "'" + out), 1);
    // Checked after the three refusals and before any valid picture is made: a refused picture
    // must not leave an output file behind.
    EXPECT_FALSE(std::ifstream(folder.File("rows.cpp")).good());
    // A valid picture, so that the failure below can only come from the output path.
    ASSERT_TRUE(WriteRgba(folder.File("icon.png"), 32, 32, std::vector<uint8_t>(32 * 32 * 4, 255)));
    EXPECT_EQ(RunCommand(std::string(ICON_ROWS) + " '" + folder.File("icon.png") +
                         "' /nonexistent-folder/rows.cpp"),
              1);
    EXPECT_EQ(RunCommand(std::string(ICON_ROWS)), 2);
    EXPECT_EQ(RunCommand(std::string(ICON_ROWS) + " '" + folder.File("icon.png") + "'"), 2);
}

// Icon 100 as built: the drawn spiral on its rounded square, so the corners are
// transparent, the middle is not, and it holds many of the colours.
TEST(IconRows, Icon100IsTheDrawnIcon) {
    // The sizes are asserted first because the loops and corner checks below index 32 rows of 32
    // characters.
    ASSERT_EQ(kIcon100.width, 32);
    ASSERT_EQ(kIcon100.height, 32);
    std::set<char> colours;
    for (int y = 0; y < 32; ++y) {
        const std::string row = kIcon100.rows[y];
        ASSERT_EQ(row.size(), 32u) << y;
        for (char c : row) {
            // A negative index from IconDigitIndex means that the character is no colour digit.
            ASSERT_TRUE(c == '.' || IconDigitIndex(c) >= 0) << y;
            if (c != '.')
                colours.insert(c);
        }
    }
    // Only the first pair names its type; the rest take it from there. Rows are indexed before
    // columns, so y comes first.
    for (auto [x, y] : {std::pair{0, 0}, {31, 0}, {0, 31}, {31, 31}})
        EXPECT_EQ(kIcon100.rows[y][x], '.') << x << "," << y;
    EXPECT_NE(kIcon100.rows[16][16], '.');
    EXPECT_GE(colours.size(), 8u);
}

// In turn: no arguments, an unaccepted command with a file, a command without its file, another
// unaccepted command, and one argument too many.
TEST(InstallFiles, BadArgumentsGiveExitCode2) {
    TempFolder folder;
    const std::string out = " '" + folder.File("x") + "'";
    const std::vector<std::string> cases = {"", "icon 1" + out, "help", "page" + out,
                                            "help" + out + " extra"};
    for (const std::string& args : cases)
        EXPECT_EQ(RunCommand(std::string(INSTALL_FILES) + " " + args), 2) << args;
}

// The arguments are well formed here, so the code is 1 and not 2.
TEST(InstallFiles, UnwritableFileIsAnError) {
    EXPECT_EQ(RunCommand(std::string(INSTALL_FILES) + " help /nonexistent-folder/help.html"), 1);
}

} // namespace
