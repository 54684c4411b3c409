// install-files: the installed icon is icon 100 pixel for pixel (each pixel scaled up,
// its colours and its transparency kept), and bad arguments are refused.

#include "resources/icon.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

// Runs the install-files program through the shell and judges it by its exit status and the PNG it
// writes. ReadRgba decodes that file, IconPixel works out the expected colour from the icon's own
// table, and the first test compares the two at each scale. The other tests need only the exit
// status, which is -1 here if the shell did not exit normally.
int RunInstallFiles(const std::string& args) {
    const int status = std::system((INSTALL_FILES " " + args + " 2>/dev/null").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The picture as RGBA bytes, through libpng's simplified reader.
bool ReadRgba(const std::string& path, int* width, int* height, std::vector<uint8_t>* pixels) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0)
        return false;
    // The format must be set before PNG_IMAGE_SIZE, which depends on it; libpng converts whatever
    // the file stores to four bytes a pixel.
    image.format = PNG_FORMAT_RGBA;
    pixels->resize(PNG_IMAGE_SIZE(image));
    *width = int(image.width);
    *height = int(image.height);
    return png_image_finish_read(&image, nullptr, pixels->data(), 0, nullptr) != 0;
}

// A dot gives 0, fully transparent; other characters are hexadecimal palette indices in lower
// case, so 'c' gives 12.
uint32_t IconPixel(int x, int y) {
    const char c = kIcon100.rows[y][x];
    if (c == '.')
        return 0;
    return kIconPalette16[c <= '9' ? c - '0' : c - 'a' + 10];
}

TEST(InstallFiles, IconIsIcon100ScaledWithItsTransparency) {
    TempFolder folder;
    for (int scale : {1, 2}) {
        SCOPED_TRACE(scale);
        const std::string out = folder.File("icon.png");
        ASSERT_EQ(RunInstallFiles("icon " + std::to_string(scale) + " '" + out + "'"), 0);
        int width = 0, height = 0;
        std::vector<uint8_t> rgba;
        ASSERT_TRUE(ReadRgba(out, &width, &height, &rgba));
        ASSERT_EQ(width, kIcon100.width * scale);
        ASSERT_EQ(height, kIcon100.height * scale);
        int mismatches = 0, transparent = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const uint8_t* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
                // Integer division maps each scaled block back to one icon pixel: at scale 2,
                // columns 6 and 7 both come from icon column 3.
                const uint32_t want = IconPixel(x / scale, y / scale);
                const uint32_t alpha = want >> 24;
                transparent += alpha == 0;
                // Where the icon is transparent, the colour bytes are left out of the comparison
                // and only alpha has to be 0.
                const uint32_t got = uint32_t(p[3]) << 24 |
                                     (alpha == 0 ? 0 : uint32_t(p[0]) << 16 | p[1] << 8 | p[2]);
                mismatches += got != want;
            }
        }
        EXPECT_EQ(mismatches, 0);
        EXPECT_GT(transparent, 0); // the corners
    }
}

TEST(InstallFiles, BadArgumentsGiveExitCode2) {
    TempFolder folder;
    const std::string out = " '" + folder.File("x") + "'";
    // The saved path starts with a space, so it forms a separate argument; "icon 2" and "help"
    // stand without one.
    const std::vector<std::string> cases = {
        "",       "icon 0" + out, "icon 9" + out, "icon x" + out,
        "icon 2", "help",         "page" + out,   "help" + out + " extra"};
    for (const std::string& args : cases)
        EXPECT_EQ(RunInstallFiles(args), 2) << args;
}

TEST(InstallFiles, UnwritableFileIsAnError) {
    // A missing parent folder makes the write fail whatever rights the user running the test has.
    EXPECT_EQ(RunInstallFiles("icon 1 /nonexistent-folder/icon.png"), 1);
    EXPECT_EQ(RunInstallFiles("help /nonexistent-folder/help.html"), 1);
}

} // namespace
