// quenva-render as a user runs it: its command line, the picture it writes (an 8-bit
// indexed PNG whose palette is the codes' colours), the animated GIF of the show, the
// virtual clock's ticks, the seed from --time, the emulated device and the profile it
// reads and writes.

#include "tests/support/temp_folder.h"

#include <gif_lib.h>
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct Picture {
    bool ok = false;
    int width = 0, height = 0;
    bool indexed = false;
    int bitDepth = 0;
    std::vector<png_color> palette;
    std::vector<uint8_t> codes; // one byte a pixel, or three of an RGB picture
    bool rgb = false;
};

// The libpng calls, each in a frame of plain values only: libpng reports its errors by
// a long jump back to the setjmp, which must not skip any destructor.
struct PngHeader {
    int width, height, colourType, bitDepth, colourCount;
    png_color colours[256];
};

bool ReadPngHeader(png_structp png, png_infop info, FILE* file, PngHeader* header) {
    if (setjmp(png_jmpbuf(png)) != 0)
        return false;
    png_init_io(png, file);
    png_read_info(png, info);
    header->width = int(png_get_image_width(png, info));
    header->height = int(png_get_image_height(png, info));
    header->colourType = png_get_color_type(png, info);
    header->bitDepth = png_get_bit_depth(png, info);
    png_colorp colours = nullptr;
    header->colourCount = 0;
    if (png_get_PLTE(png, info, &colours, &header->colourCount) != 0)
        std::memcpy(header->colours, colours, sizeof(png_color) * size_t(header->colourCount));
    return true;
}

bool ReadPngRows(png_structp png, uint8_t* codes, int width, int height) {
    if (setjmp(png_jmpbuf(png)) != 0)
        return false;
    for (int y = 0; y < height; ++y)
        png_read_row(png, codes + size_t(y) * size_t(width), nullptr);
    return true;
}

Picture ReadPng(const std::string& path) {
    Picture picture;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return picture;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    PngHeader header{};
    bool ok = ReadPngHeader(png, info, file, &header);
    if (ok) {
        picture.width = header.width;
        picture.height = header.height;
        picture.indexed = header.colourType == PNG_COLOR_TYPE_PALETTE;
        picture.bitDepth = header.bitDepth;
        picture.palette.assign(header.colours, header.colours + header.colourCount);
        // Only an 8-bit indexed picture (one byte a pixel, the codes) or 8-bit RGB is read
        // on. Any other form fails the tests on its header already.
        picture.rgb = header.colourType == PNG_COLOR_TYPE_RGB;
        if ((!picture.indexed && !picture.rgb) || picture.bitDepth != 8) {
            png_destroy_read_struct(&png, &info, nullptr);
            std::fclose(file);
            picture.ok = true;
            return picture;
        }
        const int rowBytes = picture.width * (picture.rgb ? 3 : 1);
        picture.codes.resize(size_t(rowBytes) * size_t(picture.height));
        ok = ReadPngRows(png, picture.codes.data(), rowBytes, picture.height);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    if (!ok)
        return Picture{};
    picture.ok = true;
    return picture;
}

struct GifFrame {
    int left, top, width, height;
    bool interlaced;
    std::vector<GifColorType> colours; // the frame's own table
    std::vector<uint8_t> codes;
    int delay; // centiseconds, -1 without a graphics control block
};

struct Animation {
    bool ok = false;
    int width = 0, height = 0;
    bool globalColours = false;
    bool loopsForever = false;
    std::vector<GifFrame> frames;
};

// The looping extension before the first frame: the application block "NETSCAPE2.0",
// then the sub-block 1 with a repeat count of 0 (forever).
bool LoopsForever(const SavedImage& first) {
    for (int i = 0; i + 1 < first.ExtensionBlockCount; ++i) {
        const ExtensionBlock& name = first.ExtensionBlocks[i];
        const ExtensionBlock& data = first.ExtensionBlocks[i + 1];
        if (name.Function == APPLICATION_EXT_FUNC_CODE && name.ByteCount == 11 &&
            std::memcmp(name.Bytes, "NETSCAPE2.0", 11) == 0 &&
            data.Function == CONTINUE_EXT_FUNC_CODE && data.ByteCount == 3 && data.Bytes[0] == 1 &&
            data.Bytes[1] == 0 && data.Bytes[2] == 0)
            return true;
    }
    return false;
}

Animation ReadGif(const std::string& path) {
    Animation animation;
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (gif == nullptr)
        return animation;
    if (DGifSlurp(gif) == GIF_OK) {
        animation.ok = true;
        animation.width = gif->SWidth;
        animation.height = gif->SHeight;
        animation.globalColours = gif->SColorMap != nullptr;
        animation.loopsForever = gif->ImageCount > 0 && LoopsForever(gif->SavedImages[0]);
        for (int i = 0; i < gif->ImageCount; ++i) {
            const SavedImage& image = gif->SavedImages[i];
            const GifImageDesc& d = image.ImageDesc;
            GifFrame frame{d.Left, d.Top, d.Width, d.Height, d.Interlace, {}, {}, -1};
            if (d.ColorMap != nullptr)
                frame.colours.assign(d.ColorMap->Colors,
                                     d.ColorMap->Colors + d.ColorMap->ColorCount);
            frame.codes.assign(image.RasterBits,
                               image.RasterBits + size_t(d.Width) * size_t(d.Height));
            GraphicsControlBlock control;
            if (DGifSavedExtensionToGCB(gif, i, &control) == GIF_OK)
                frame.delay = control.DelayTime;
            animation.frames.push_back(std::move(frame));
        }
    }
    DGifCloseFile(gif, &error);
    return animation;
}

bool SameColours(const std::vector<GifColorType>& gif, const std::vector<png_color>& png) {
    if (gif.size() != png.size())
        return false;
    for (size_t i = 0; i < gif.size(); ++i) {
        if (gif[i].Red != png[i].red || gif[i].Green != png[i].green || gif[i].Blue != png[i].blue)
            return false;
    }
    return true;
}

bool SameColours(const std::vector<GifColorType>& a, const std::vector<GifColorType>& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](GifColorType x, GifColorType y) {
               return x.Red == y.Red && x.Green == y.Green && x.Blue == y.Blue;
           });
}

struct RenderRun {
    int exitCode;
    std::string errors;
};

// Runs the tool with the arguments (shell-quoted here), standard error captured.
RenderRun Render(const std::string& args, const std::string& env = "") {
    const std::string command = env + " " QUENVA_RENDER " " + args + " 2>&1 >/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    RenderRun run{-1, ""};
    if (pipe == nullptr)
        return run;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
        run.errors += buffer;
    const int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// The names of the folder, without the profile.
std::vector<std::string> Listing(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().filename() != "control.ini")
            names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Each test has a profile of its own, empty (every setting at its default) until it
// writes one.
class RenderTest : public ::testing::Test {
  protected:
    RenderTest() { WriteBytes(Profile(), ""); }
    std::string Out(const char* name = "out.png") const { return folder_.File(name); }
    std::string Profile() const { return folder_.File("control.ini"); }
    // The usual arguments: a fixed seed and a profile of the test's own.
    std::string Args(const std::string& more, const char* out = "out.png") const {
        return "--time 65537 --profile '" + Profile() + "' --out '" + Out(out) + "' " + more;
    }
    TempFolder folder_;
};

TEST_F(RenderTest, WritesAnIndexedPictureOfTheScreen) {
    RenderRun run = Render(Args("--size 320x200 --ms 3000"));
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const Picture p = ReadPng(Out());
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(p.width, 320);
    EXPECT_EQ(p.height, 200);
    EXPECT_TRUE(p.indexed);
    EXPECT_EQ(p.bitDepth, 8);
    ASSERT_EQ(p.palette.size(), 256u);
    // The fixed colours: black at 236 up to white at 255.
    EXPECT_EQ(p.palette[236].red, 0);
    EXPECT_EQ(p.palette[255].green, 255);
    // A finished tile of the defaults: most of the 235 pattern indices appear.
    std::set<uint8_t> codes(p.codes.begin(), p.codes.end());
    EXPECT_GT(codes.size(), 200u);
    for (uint8_t c : codes)
        EXPECT_TRUE(c >= 1 && (c <= 235 || c == 236 || c == 255)) << int(c);
}

TEST_F(RenderTest, DefaultsAre640By480) {
    ASSERT_EQ(Render(Args("")).exitCode, 0);
    const Picture p = ReadPng(Out());
    EXPECT_EQ(p.width, 640);
    EXPECT_EQ(p.height, 480);
}

// The completion marker: a white dot of 3 x 3 in a black square of 7 x 7, centred on
// the middle of the block of whole tiles.
bool HasMarker(const Picture& p, int cx, int cy) {
    for (int y = cy - 3; y <= cy + 3; ++y) {
        for (int x = cx - 3; x <= cx + 3; ++x) {
            const bool dot = std::abs(x - cx) <= 1 && std::abs(y - cy) <= 1;
            if (x < 0 || y < 0 || x >= p.width || y >= p.height ||
                p.codes[size_t(y) * size_t(p.width) + size_t(x)] != (dot ? 255 : 236))
                return false;
        }
    }
    return true;
}

size_t CountCode(const Picture& p, uint8_t code) {
    return size_t(std::count(p.codes.begin(), p.codes.end(), code));
}

// Without --ms the picture is the finished tile: the marker at the middle of the whole
// tiles, and no black left but the marker's frame and the tile centres, which stay at
// the background in every copy. At any size, the strip beyond the whole tiles included.
TEST_F(RenderTest, WithoutMsThePictureIsTheCompleteTile) {
    const struct {
        int width, height, xReps, yReps;
    } cases[] = {
        {640, 480, 8, 6}, {1920, 1080, 8, 6}, {333, 177, 8, 6}, {1001, 999, 8, 6}, {320, 200, 1, 1},
    };
    for (const auto& c : cases) {
        const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
        SCOPED_TRACE(size);
        WriteBytes(Profile(), "[ScreenSaver.Tresk]\nXReps=" + std::to_string(c.xReps) +
                                  "\nYReps=" + std::to_string(c.yReps) + "\n");
        const RenderRun run = Render(Args("--size " + size));
        ASSERT_EQ(run.exitCode, 0) << run.errors;
        const Picture p = ReadPng(Out());
        ASSERT_TRUE(p.ok);
        const int tileWidth = 2 * (c.width / (2 * c.xReps));
        const int tileHeight = 2 * (c.height / (2 * c.yReps));
        EXPECT_TRUE(HasMarker(p, tileWidth * c.xReps / 2, tileHeight * c.yReps / 2));
        const size_t copies = size_t(c.width / tileWidth + 1) * size_t(c.height / tileHeight + 1);
        EXPECT_LE(CountCode(p, 236), 40 + copies);
    }
}

// The end comes from the tile's own progress: one drawing interval after the tick that
// draws the last pixel. 640 x 480 has tiles of 80 x 80, 6400 pixels at 120 a tick: the
// 54th tick completes it.
TEST_F(RenderTest, WithoutMsTheShowEndsOneIntervalAfterTheCompletingTick) {
    const struct {
        const char* profile;
        int completing; // ms of the tick that completes the tile
        int interval;
    } cases[] = {
        {"", 54 * 20, 20},
        {"SpeedInterval=50\n", 54 * 50, 50},
        {"SpeedGroupSize=5\n", 128 * 20, 20}, // 50 pixels a tick
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.profile);
        WriteBytes(Profile(), std::string("[ScreenSaver.Tresk]\n") + c.profile);
        ASSERT_EQ(Render(Args("", "default.png")).exitCode, 0);
        const std::string end = std::to_string(c.completing + c.interval);
        const std::string before = std::to_string(c.completing - 1);
        ASSERT_EQ(Render(Args("--ms " + end, "end.png")).exitCode, 0);
        ASSERT_EQ(Render(Args("--ms " + before, "before.png")).exitCode, 0);
        const Picture p = ReadPng(Out("default.png")), e = ReadPng(Out("end.png")),
                      b = ReadPng(Out("before.png"));
        ASSERT_TRUE(p.ok && e.ok && b.ok);
        EXPECT_EQ(p.codes, e.codes);
        EXPECT_TRUE(std::equal(p.palette.begin(), p.palette.end(), e.palette.begin(),
                               [](png_color x, png_color y) {
                                   return x.red == y.red && x.green == y.green && x.blue == y.blue;
                               }));
        EXPECT_TRUE(HasMarker(p, 320, 240));
        EXPECT_FALSE(HasMarker(b, 320, 240));
    }
}

// Settings whose tile is never complete end the show one interval after the first tick
// that draws nothing; the picture is the screen as it stays: black. So do tiles of no
// height, which are complete before they start. Without the reserved palette the
// notice is the picture.
TEST_F(RenderTest, WithoutMsSettingsThatNeverCompleteStillEnd) {
    const char* profiles[] = {
        "XReps=0\n",            // no tiles: a step does nothing at all
        "XReps=23\nYReps=22\n", // 500 / 23 / 22 = 0 pixels a step
        "SpeedGroupSize=0\n",   // no steps in a tick
        "SpeedGroupSize=-5\n",
        "YReps=1000\n", // tiles of no height
        "XReps=-8\nYReps=-6\n",
    };
    for (const char* profile : profiles) {
        SCOPED_TRACE(profile);
        WriteBytes(Profile(), std::string("[ScreenSaver.Tresk]\n") + profile);
        const RenderRun run = Render(Args("--gif '" + Out("a.gif") + "'"));
        ASSERT_EQ(run.exitCode, 0) << run.errors;
        const Picture p = ReadPng(Out());
        ASSERT_TRUE(p.ok);
        EXPECT_EQ(CountCode(p, 236), p.codes.size());
        EXPECT_EQ(ReadGif(Out("a.gif")).frames.size(), 1u);
    }
    WriteBytes(Profile(), "");
    ASSERT_EQ(Render(Args("--palette-size 0")).exitCode, 0);
    EXPECT_GT(CountCode(ReadPng(Out()), 255), 0u);
}

TEST_F(RenderTest, TicksFallAtEveryIntervalUpToAndIncludingTheTime) {
    // The defaults tick every 20 ms: 39 ms holds one tick, 40 ms two.
    ASSERT_EQ(Render(Args("--ms 0", "none.png")).exitCode, 0);
    ASSERT_EQ(Render(Args("--ms 20", "one.png")).exitCode, 0);
    ASSERT_EQ(Render(Args("--ms 39", "also-one.png")).exitCode, 0);
    ASSERT_EQ(Render(Args("--ms 40", "two.png")).exitCode, 0);
    const Picture none = ReadPng(Out("none.png"));
    const Picture one = ReadPng(Out("one.png"));
    const Picture alsoOne = ReadPng(Out("also-one.png"));
    const Picture two = ReadPng(Out("two.png"));
    ASSERT_TRUE(none.ok && one.ok && alsoOne.ok && two.ok);
    EXPECT_EQ(std::set<uint8_t>(none.codes.begin(), none.codes.end()), std::set<uint8_t>{236});
    EXPECT_NE(one.codes, none.codes);
    EXPECT_EQ(one.codes, alsoOne.codes);
    EXPECT_EQ(one.palette[1].red, alsoOne.palette[1].red);
    EXPECT_NE(two.codes, one.codes);
    // One tick of 12 steps of 10 pixels: the tile's first row (80) and half the second.
    EXPECT_NE(one.codes[0 * 640 + 79], 236);
    EXPECT_NE(one.codes[1 * 640 + 39], 236);
    EXPECT_EQ(one.codes[1 * 640 + 40], 236);
}

TEST_F(RenderTest, TheTimeSeedsTheGenerator) {
    ASSERT_EQ(Render(Args("--ms 100", "a.png")).exitCode, 0);
    ASSERT_EQ(Render("--time 1 --ms 100 --profile '" + Profile() + "' --out '" + Out("b.png") + "'")
                  .exitCode,
              0);
    ASSERT_EQ(Render("--time 7 --ms 100 --profile '" + Profile() + "' --out '" + Out("c.png") + "'")
                  .exitCode,
              0);
    const Picture a = ReadPng(Out("a.png")), b = ReadPng(Out("b.png")), c = ReadPng(Out("c.png"));
    // 65537 and 1 share their low 16 bits, so the colours are the same; 7 differs.
    EXPECT_EQ(a.codes, b.codes);
    ASSERT_EQ(a.palette.size(), b.palette.size());
    for (size_t i = 0; i < a.palette.size(); ++i)
        EXPECT_EQ(a.palette[i].red + 256 * a.palette[i].green,
                  b.palette[i].red + 256 * b.palette[i].green);
    EXPECT_NE(a.palette[10].red + 256 * a.palette[10].green + 65536 * a.palette[10].blue,
              c.palette[10].red + 256 * c.palette[10].green + 65536 * c.palette[10].blue);
}

TEST_F(RenderTest, DisplayWithoutPaletteShowsTheNotice) {
    for (const std::string& device :
         {std::string("--palette-size 0"), std::string("--palette-size 16")}) {
        SCOPED_TRACE(device);
        ASSERT_EQ(Render(Args(device + " --ms 500")).exitCode, 0);
        const Picture p = ReadPng(Out());
        ASSERT_TRUE(p.ok);
        std::set<uint8_t> codes(p.codes.begin(), p.codes.end());
        for (uint8_t c : codes)
            EXPECT_GE(c, 236);
        EXPECT_TRUE(codes.count(255) == 1) << "no white text";
    }
    // Also from the environment, which only the layer reads.
    ASSERT_EQ(Render(Args("--ms 500"), "PLIMORA_PALETTE_SIZE=0").exitCode, 0);
    const Picture p = ReadPng(Out());
    for (uint8_t c : std::set<uint8_t>(p.codes.begin(), p.codes.end()))
        EXPECT_GE(c, 236);
}

TEST_F(RenderTest, SmallerPaletteUsesFewerCodes) {
    ASSERT_EQ(Render(Args("--palette-size 64 --ms 3000")).exitCode, 0);
    const Picture p = ReadPng(Out());
    for (uint8_t c : std::set<uint8_t>(p.codes.begin(), p.codes.end()))
        EXPECT_TRUE(c < 63 || c >= 236) << int(c);
}

TEST_F(RenderTest, ReadsTheProfileAndWritesItBackWhenRandomised) {
    WriteBytes(Profile(), "[ScreenSaver.Tresk]\nXReps=1\nYReps=1\nReflectionMode=0\n");
    ASSERT_EQ(Render(Args("--ms 20")).exitCode, 0);
    // One tile over the whole window: one tick computes 12 x 500 pixels of it.
    const Picture p = ReadPng(Out());
    EXPECT_NE(p.codes[9 * 640 + 239], 236);
    EXPECT_EQ(p.codes[9 * 640 + 240], 236);
    EXPECT_EQ(ReadBytes(Profile()), "[ScreenSaver.Tresk]\nXReps=1\nYReps=1\nReflectionMode=0\n");

    WriteBytes(Profile(), "[ScreenSaver.Tresk]\nRandomized=1\n");
    ASSERT_EQ(Render(Args("--ms 20")).exitCode, 0);
    const std::string written = ReadBytes(Profile());
    for (const char* key : {"XReps=", "YReps=", "Swirliness=", "NumSwirls=", "Version=0"})
        EXPECT_NE(written.find(key), std::string::npos) << key;
}

// quenva's setting options hold for the run over the profile, which keeps its bytes: the
// colour bounds without red and green leave no pixel with red or green above blue, the
// tile counts make the tiles larger.
TEST_F(RenderTest, SettingOptionsHoldOverTheProfile) {
    const std::string profile = "[ScreenSaver.Tresk]\nXReps=8\nredMin=40\n";
    WriteBytes(Profile(), profile);
    ASSERT_EQ(Render(Args("--ms 3000 --red-min 0 --red-max 0 -green-max 0 --x-reps 2")).exitCode,
              0);
    const Picture p = ReadPng(Out());
    ASSERT_TRUE(p.ok);
    std::set<uint8_t> codes(p.codes.begin(), p.codes.end());
    EXPECT_GT(codes.size(), 200u);
    for (uint8_t c : codes) {
        const png_color& colour = p.palette[c];
        EXPECT_TRUE(colour.red <= colour.blue && colour.green <= colour.blue) << int(c);
    }
    // Two tiles across, not the profile's eight: with eight, pixel x of a row and pixel
    // 319 - x are mirror images of each other (x below 80); with two they lie in one tile.
    int mirrored = 0;
    for (int x = 0; x < 80; ++x)
        mirrored += p.codes[100 * 640 + x] == p.codes[100 * 640 + 319 - x];
    EXPECT_LT(mirrored, 40);
    EXPECT_EQ(ReadBytes(Profile()), profile);
}

TEST_F(RenderTest, BadArgumentsGiveOneLineAndExitCode2) {
    const std::string out = " --out '" + Out() + "'";
    const std::string cases[] = {
        "",                  // no --out
        "--size 0x10" + out, // sizes from 1
        "--size 640" + out,
        "--size 640x480x2" + out,
        "--size -640x480" + out,
        "--size 99999x10" + out,
        "--time soon" + out,
        "--ms -1" + out,
        "--ms 1.5" + out,
        "--ms 9999999999999999999" + out, // 19 digits: beyond any 64-bit number
        "--palette-size 70000" + out,
        "--palette-size" + out.substr(0, 0), // value missing
        "--frames 3" + out,
        "extra" + out,
        "--out",
        "--fps 10" + out, // no GIF to time
        "--gif",
        "--gif ''" + out,
        "--gif '" + Out("a.gif") + "' --fps 0",
        "--gif '" + Out("a.gif") + "' --fps 51",
        "--gif '" + Out("a.gif") + "' --fps ten",
        "--gif '" + Out("a.gif") + "' --fps 2.5",
        "--gif '" + Out("a.gif") + "' --fps 9999999999999999999",
        "--gif '" + Out("a.gif") + "' --fps",
        "--from -1" + out,
        "--from soon" + out,
        "--from 2147483648" + out, // beyond the clock's 32-bit milliseconds
        "--from" + out.substr(0, 0),
        "--x-reps 0" + out, // the setting options' values, as quenva's
        "--x-reps many" + out,
        "--randomize yes" + out,
        "--red-bands" + out.substr(0, 0),
        "--presenter gpu" + out, // no screen to present
        "--screen '" + Out("s.png") + "' --presenter vulkan",
        "--screen '" + Out("s.png") + "' --presenter",
        "--screen",
    };
    for (const std::string& args : cases) {
        SCOPED_TRACE(args);
        const RenderRun run = Render(args);
        EXPECT_EQ(run.exitCode, 2);
        ASSERT_FALSE(run.errors.empty());
        EXPECT_EQ(run.errors.find('\n'), run.errors.size() - 1) << run.errors;
        EXPECT_EQ(run.errors.rfind("quenva-render: ", 0), 0u);
        // The line names the problem and points to the help, which has the usage.
        const std::string pointer = "; see quenva-render --help\n";
        EXPECT_EQ(run.errors.find(pointer), run.errors.size() - pointer.size()) << run.errors;
        EXPECT_EQ(run.errors.find("usage"), std::string::npos) << run.errors;
    }
    EXPECT_FALSE(Exists(Out()));
    EXPECT_TRUE(Listing(folder_.Path()).empty());
}

// The problem is what the line says, and nothing more than the pointer to the help.
TEST_F(RenderTest, BadArgumentsNameTheProblem) {
    const std::string out = " --out '" + Out() + "'";
    const struct {
        std::string args;
        std::string problem;
    } cases[] = {
        {"", "--out FILE.png, --gif FILE.gif or --screen FILE.png is required"},
        {"--size 0x10" + out, "--size needs WxH (each 1 to 16384), not '0x10'"},
        {"--frames 3" + out, "unknown argument '--frames'"},
        {"--out", "--out needs a file name"},
        {"--fps 10" + out, "--fps needs --gif FILE.gif"},
        {"--x-reps 0" + out, "--x-reps needs a whole number from 1 to 100, not \"0\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const RenderRun run = Render(c.args);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.errors, "quenva-render: " + c.problem + "; see quenva-render --help\n");
    }
}

// A --profile that is no profile to read is refused as a bad argument, before anything is
// written: missing, a folder, a pipe, a link to nothing, a file that cannot be read, and
// files that hold nothing of a profile (a picture, text without a section or an entry).
// Every form of a real profile is still read: empty, comments only, a byte order mark
// and CR LF lines, entries outside any section, quoted values, the password's ANSI bytes.
TEST_F(RenderTest, ProfileThatCannotBeReadIsRefused) {
    namespace fs = std::filesystem;
    fs::create_directory(Out("folder.ini"));
    ASSERT_EQ(mkfifo(Out("pipe.ini").c_str(), 0600), 0);
    fs::create_symlink("nowhere.ini", Out("dangling.ini"));
    ASSERT_EQ(Render(Args("--size 16x10 --ms 20", "picture.png")).exitCode, 0);
    WriteBytes(Out("notes.ini"), "remember to set the tiles\nto eight\n");
    WriteBytes(Out("zero.ini"), std::string("[ScreenSaver.Tresk]\nXReps=2\n\0\0", 30));
    const struct {
        const char* name;
        std::string problem;
    } refused[] = {
        {"missing.ini", std::strerror(ENOENT)},
        {"folder.ini", "a folder, not a file"},
        {"pipe.ini", "not a regular file"},
        {"dangling.ini", std::strerror(ENOENT)},
        {"picture.png", "not a profile (not text)"},
        {"zero.ini", "not a profile (not text)"},
        {"notes.ini", "not a profile (no [section] or key=value line)"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        const RenderRun run =
            Render("--profile '" + Out(c.name) + "' --out '" + Out("refused.png") + "'");
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.errors, "quenva-render: --profile '" + Out(c.name) + "': " + c.problem +
                                  "; see quenva-render --help\n");
        EXPECT_FALSE(Exists(Out("refused.png")));
    }
    // Each real profile gives the picture of its settings: two tiles across, or none set.
    ASSERT_EQ(Render("--time 65537 --ms 500 --x-reps 2 --profile '" + Profile() + "' --out '" +
                     Out("two.png") + "'")
                  .exitCode,
              0);
    ASSERT_EQ(Render(Args("--ms 500", "defaults.png")).exitCode, 0);
    const struct {
        std::string bytes;
        const char* picture;
    } read[] = {
        {"", "defaults.png"},
        {"; nothing set\n# nor here\n\n", "defaults.png"},
        {"\xEF\xBB\xBF[ScreenSaver.Tresk]\r\nXReps=2\r\n", "two.png"},
        {"XReps=9\n[ScreenSaver.Tresk]\nXReps='2'\n", "two.png"},
        {"[ScreenSaver]\nPassword=\xC9\xE9\xFF\n[ScreenSaver.Tresk]\nXReps=\"2\"", "two.png"},
        {"a stray line\n  [screensaver.tresk]  \n xreps = 2 \n", "two.png"},
    };
    for (const auto& c : read) {
        SCOPED_TRACE(c.bytes);
        WriteBytes(Profile(), c.bytes);
        const RenderRun run = Render(Args("--ms 500", "read.png"));
        ASSERT_EQ(run.exitCode, 0) << run.errors;
        EXPECT_EQ(ReadBytes(Out("read.png")), ReadBytes(Out(c.picture)));
        EXPECT_EQ(ReadBytes(Profile()), c.bytes);
    }
}

// A profile that its user cannot read (mode 000) is refused too. Root reads every file, so
// there the run is made as the unprivileged user "nobody", in a folder that it may use.
TEST_F(RenderTest, UnreadableProfileIsRefused) {
    namespace fs = std::filesystem;
    const fs::path folder = folder_.Path() / "user";
    fs::create_directory(folder);
    const std::string profile = (folder / "control.ini").string();
    const std::string out = (folder / "out.png").string();
    WriteBytes(profile, "[ScreenSaver.Tresk]\nXReps=2\n");
    fs::permissions(profile, fs::perms::none);
    std::string as;
    if (geteuid() == 0) {
        if (std::system("command -v setpriv >/dev/null") != 0)
            GTEST_SKIP() << "running as root without setpriv: a mode-000 file is readable here";
        constexpr uid_t kNobody = 65534;
        fs::permissions(folder_.Path(), fs::perms(0711));
        ASSERT_EQ(chown(folder.c_str(), kNobody, kNobody), 0);
        ASSERT_EQ(chown(profile.c_str(), kNobody, kNobody), 0);
        as = "setpriv --reuid=65534 --regid=65534 --clear-groups env HOME='" + folder.string() +
             "' XDG_RUNTIME_DIR='" + folder.string() + "'";
    }
    const RenderRun run = Render("--ms 20 --profile '" + profile + "' --out '" + out + "'", as);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.errors, "quenva-render: --profile '" + profile + "': " + std::strerror(EACCES) +
                              "; see quenva-render --help\n");
    EXPECT_FALSE(Exists(out));
}

// Two outputs, or an output and the profile, that name one file are refused before
// anything is written, whatever the names: the same text, another path to it, a link to
// it, a second hard link, a file not made yet. The earlier file is left as it was.
TEST_F(RenderTest, OneFileForTwoOutputsIsRefused) {
    namespace fs = std::filesystem;
    fs::create_directory(Out("sub"));
    WriteBytes(Out("x.png"), "the earlier picture");
    fs::create_symlink("x.png", Out("link.png"));
    fs::create_hard_link(Out("x.png"), Out("hard.png"));
    fs::create_symlink("new.png", Out("ahead.png"));
    const std::string dot = folder_.Path().string() + "/./x.png";
    const std::string up = folder_.Path().string() + "/sub/../new.png";
    const struct {
        std::string args;
        std::string first, second; // the two options as the line names them
    } cases[] = {
        {"--out '" + Out("x.png") + "' --gif '" + Out("x.png") + "'", "--out '" + Out("x.png"),
         "--gif '" + Out("x.png")},
        {"--out '" + Out("x.png") + "' --screen '" + dot + "'", "--out '" + Out("x.png"),
         "--screen '" + dot},
        {"--gif '" + Out("link.png") + "' --out '" + Out("x.png") + "'", "--out '" + Out("x.png"),
         "--gif '" + Out("link.png")},
        {"--out '" + Out("hard.png") + "' --gif '" + Out("x.png") + "'",
         "--out '" + Out("hard.png"), "--gif '" + Out("x.png")},
        {"--out '" + Out("ahead.png") + "' --gif '" + up + "'", "--out '" + Out("ahead.png"),
         "--gif '" + up},
        {"--out '" + Out("new.png") + "' --screen '" + Out("new.png") + "' --gif '" + Out("a.gif") +
             "'",
         "--out '" + Out("new.png"), "--screen '" + Out("new.png")},
        {"--out '" + Profile() + "'", "--profile '" + Profile(), "--out '" + Profile()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const RenderRun run = Render("--ms 20 --profile '" + Profile() + "' " + c.args);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.errors, "quenva-render: " + c.first + "' and " + c.second +
                                  "' are the same file; see quenva-render --help\n");
    }
    EXPECT_EQ(ReadBytes(Out("x.png")), "the earlier picture");
    EXPECT_EQ(ReadBytes(Profile()), "");
    EXPECT_EQ(Listing(folder_.Path()),
              (std::vector<std::string>{"ahead.png", "hard.png", "link.png", "sub", "x.png"}));
    // Two files apart are both written.
    ASSERT_EQ(Render(Args("--ms 20 --gif '" + Out("x.gif") + "'", "x.png")).exitCode, 0);
    EXPECT_TRUE(ReadPng(Out("x.png")).ok && ReadGif(Out("x.gif")).ok);
}

TEST_F(RenderTest, UnwritableOutputIsAnError) {
    const RenderRun run = Render("--ms 0 --profile '" + Profile() + "' --out '" +
                                 folder_.File("no/such/dir.png") + "'");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.errors.find("cannot write"), std::string::npos);
}

// The GIF of the show: frame k is the screen at the end of its time, (k + 1) / fps
// seconds, as the PNG of that moment has it, with the colours of that moment in its own
// table; the last frame is the PNG's picture.
TEST_F(RenderTest, GifHoldsTheShowFrameByFrame) {
    const std::string common = "--size 160x100 --time 65537 --profile '" + Profile() + "' ";
    ASSERT_EQ(Render(common + "--ms 1000 --out '" + Out("ref.png") + "'").exitCode, 0);
    RenderRun run = Render(common + "--ms 2000 --fps 10 --gif '" + Out("show.gif") + "' --out '" +
                           Out("end.png") + "'");
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    // Together with a PNG, which is the picture at the end, the GIF at another rate.
    run = Render(common + "--ms 1000 --fps 5 --gif '" + Out("short.gif") + "' --out '" +
                 Out("short.png") + "'");
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const Picture ref = ReadPng(Out("ref.png"));
    const Picture end = ReadPng(Out("end.png"));
    const Picture shortEnd = ReadPng(Out("short.png"));
    const Animation show = ReadGif(Out("show.gif"));
    const Animation shorter = ReadGif(Out("short.gif"));
    ASSERT_TRUE(ref.ok && end.ok && shortEnd.ok && show.ok && shorter.ok);

    EXPECT_EQ(show.width, 160);
    EXPECT_EQ(show.height, 100);
    EXPECT_TRUE(show.loopsForever);
    EXPECT_FALSE(show.globalColours);
    ASSERT_EQ(show.frames.size(), 20u);
    for (const GifFrame& f : show.frames) {
        EXPECT_TRUE(f.left == 0 && f.top == 0 && f.width == 160 && f.height == 100);
        EXPECT_FALSE(f.interlaced);
        EXPECT_EQ(f.colours.size(), 256u);
        EXPECT_EQ(f.delay, 10);
    }
    // The first frame is the screen after its 100 ms, five ticks drawn: not the black
    // screen before the first tick.
    const std::set<uint8_t> first(show.frames[0].codes.begin(), show.frames[0].codes.end());
    EXPECT_GT(first.size(), 20u);
    // Frame 9 is the screen at 1 s, not a neighbour: the colours flow every tick.
    EXPECT_EQ(show.frames[9].codes, ref.codes);
    EXPECT_TRUE(SameColours(show.frames[9].colours, ref.palette));
    EXPECT_FALSE(SameColours(show.frames[8].colours, ref.palette));
    EXPECT_FALSE(SameColours(show.frames[10].colours, ref.palette));
    // The last frame is the PNG of the same run.
    EXPECT_EQ(show.frames[19].codes, end.codes);
    EXPECT_TRUE(SameColours(show.frames[19].colours, end.palette));

    EXPECT_EQ(shortEnd.codes, ref.codes);
    ASSERT_EQ(shorter.frames.size(), 5u);
    EXPECT_TRUE(SameColours(shorter.frames[4].colours, shortEnd.palette));
    EXPECT_EQ(shorter.frames[2].delay, 20);
    EXPECT_EQ(shorter.frames[2].codes, show.frames[5].codes);
    EXPECT_TRUE(SameColours(shorter.frames[2].colours, show.frames[5].colours));
}

TEST_F(RenderTest, GifFrameDelaysAddUpToTheLength) {
    struct Case {
        const char* args;
        size_t frames;
        int total, shortest, longest; // centiseconds
    };
    const Case cases[] = {
        {"--ms 2000", 20, 200, 10, 10},          // 10 frames a second unless told
        {"--ms 1000 --fps 30", 30, 100, 3, 4},   // 3 1/3 centiseconds each, no drift
        {"--ms 1050 --fps 10", 11, 105, 5, 10},  // 10.5 frames round up; the last is short
        {"--ms 1040 --fps 10", 10, 104, 10, 14}, // 10.4 round down; the last is long
        {"--ms 1234 --fps 50", 62, 123, 1, 2},   // to the nearest centisecond
        {"--ms 30", 1, 3, 3, 3},                 // shorter than a frame: one frame
        {"--ms 0", 1, 0, 0, 0},                  // the picture at the start only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const RenderRun run = Render("--size 16x10 --time 65537 --profile '" + Profile() +
                                     "' --gif '" + Out("a.gif") + "' " + c.args);
        ASSERT_EQ(run.exitCode, 0) << run.errors;
        const Animation a = ReadGif(Out("a.gif"));
        ASSERT_EQ(a.frames.size(), c.frames);
        int total = 0;
        for (const GifFrame& f : a.frames) {
            EXPECT_GE(f.delay, c.shortest);
            EXPECT_LE(f.delay, c.longest);
            total += f.delay;
        }
        EXPECT_EQ(total, c.total);
    }
}

// --from starts the recording later: the frames stand for the time from --from on, and
// their delays still add up to --ms (or, without it, to the rest of the show up to its
// end, which a --from past it moves to --from). So a GIF can start on the finished
// tile: every frame the same codes with the marker, only the colours flowing.
TEST_F(RenderTest, FromStartsTheGifLater) {
    const std::string common = "--time 65537 --profile '" + Profile() + "' ";
    const auto png = [&](const std::string& ms) {
        const std::string file = Out((ms + ".png").c_str());
        EXPECT_EQ(Render(common + "--ms " + ms + " --out '" + file + "'").exitCode, 0);
        return ReadPng(file);
    };
    const struct {
        const char* args;
        size_t frames;
        int total;         // centiseconds
        const char* first; // ms of the first frame's picture
        const char* last;  // ms of the last frame's picture, and of the PNG
    } cases[] = {
        {"--from 1100 --ms 1000", 10, 100, "1200", "2100"},
        {"--from 1100 --ms 1000 --fps 4", 4, 100, "1350", "2100"},
        {"--from 500", 6, 60, "600", "1100"},  // up to the default end
        {"--from 5000", 1, 0, "5000", "5000"}, // past it: the moment of --from
        {"--from 0 --ms 250", 3, 25, "100", "250"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const RenderRun run = Render(common + c.args + " --gif '" + Out("a.gif") + "' --out '" +
                                     Out("end.png") + "'");
        ASSERT_EQ(run.exitCode, 0) << run.errors;
        const Animation a = ReadGif(Out("a.gif"));
        const Picture end = ReadPng(Out("end.png"));
        const Picture first = png(c.first), last = png(c.last);
        ASSERT_TRUE(a.ok && end.ok && first.ok && last.ok);
        ASSERT_EQ(a.frames.size(), c.frames);
        int total = 0;
        for (const GifFrame& f : a.frames)
            total += f.delay;
        EXPECT_EQ(total, c.total);
        EXPECT_EQ(a.frames.front().codes, first.codes);
        EXPECT_TRUE(SameColours(a.frames.front().colours, first.palette));
        EXPECT_EQ(a.frames.back().codes, last.codes);
        EXPECT_TRUE(SameColours(a.frames.back().colours, last.palette));
        EXPECT_EQ(end.codes, last.codes);
    }
    // On the finished tile: the same codes in every frame, the colours of each its own.
    ASSERT_EQ(Render(common + "--from 2000 --ms 500 --gif '" + Out("flow.gif") + "'").exitCode, 0);
    const Animation flow = ReadGif(Out("flow.gif"));
    ASSERT_EQ(flow.frames.size(), 5u);
    Picture frame{true, 640, 480, true, 8, {}, flow.frames[0].codes};
    EXPECT_TRUE(HasMarker(frame, 320, 240));
    for (size_t i = 1; i < flow.frames.size(); ++i) {
        EXPECT_EQ(flow.frames[i].codes, flow.frames[0].codes);
        EXPECT_FALSE(SameColours(flow.frames[i].colours, flow.frames[i - 1].colours));
    }
}

// A GIF that cannot be written is an error of its own line, and leaves no file behind:
// not when its folder is missing, nor when the disk takes no more mid-way (a file size
// limit, its signal ignored so that writes fail), nor when the finished file cannot
// take the name (a folder has it). No PNG is written either.
TEST_F(RenderTest, UnwritableGifIsAnErrorAndLeavesNothing) {
    std::filesystem::create_directory(Out("taken.gif"));
    // A runtime folder, so that the windowing platform has no warning of its own to add.
    TempFolder runtime;
    const std::string env = "XDG_RUNTIME_DIR='" + runtime.Path().string() + "'";
    const struct {
        std::string gif;
        std::string env;
    } cases[] = {
        {Out("no/such/show.gif"), env},
        {Out("show.gif"), "trap '' XFSZ; ulimit -f 16; " + env},
        {Out("taken.gif"), env},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gif + " " + c.env);
        const RenderRun run =
            Render("--size 160x100 --ms 2000 --time 65537 --profile '" + Profile() + "' --gif '" +
                       c.gif + "' --out '" + Out("end.png") + "'",
                   c.env);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.errors.rfind("quenva-render: cannot write " + c.gif + ": ", 0), 0u)
            << run.errors;
        EXPECT_EQ(run.errors.find('\n'), run.errors.size() - 1) << run.errors;
        EXPECT_EQ(Listing(folder_.Path()), std::vector<std::string>{"taken.gif"});
    }
}

// Standard error holds the tool's own lines only: the windowing system's notes about
// its environment (no runtime folder, or one that others may read) do not reach it,
// with protection on or off; an error of the tool's own is still its one line.
TEST_F(RenderTest, WindowingSystemNotesStayOffStandardError) {
    TempFolder loose;
    std::filesystem::permissions(loose.Path(), std::filesystem::perms(0755));
    const std::string environments[] = {
        "env -u XDG_RUNTIME_DIR",
        "XDG_RUNTIME_DIR='" + loose.Path().string() + "'",
    };
    for (const std::string& env : environments) {
        for (const char* flag : {"1", "0"}) {
            SCOPED_TRACE(env + " PWProtected=" + flag);
            WriteBytes(Profile(), std::string("[ScreenSaver.Tresk]\nPWProtected=") + flag + "\n");
            const RenderRun run = Render(Args("--ms 100 --gif '" + Out("a.gif") + "'"), env);
            EXPECT_EQ(run.exitCode, 0);
            EXPECT_EQ(run.errors, "");
        }
        const RenderRun run = Render(Args("--ms 100 --gif '" + Out("no/such.gif") + "'"), env);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.errors.rfind("quenva-render: cannot write ", 0), 0u) << run.errors;
        EXPECT_EQ(run.errors.find('\n'), run.errors.size() - 1) << run.errors;
    }
}

bool IsPicture(const std::string& path, bool gif) {
    return gif ? ReadGif(path).ok : ReadPng(path).ok;
}

// A picture's name that is a symbolic link names the link's target, which is replaced
// (keeping its permissions) while the link stays a link: absolute and relative links, a
// chain of them, and a link to a file not made yet. No temporary file is left anywhere.
TEST_F(RenderTest, PicturesFollowSymbolicLinks) {
    namespace fs = std::filesystem;
    for (const bool gif : {false, true}) {
        SCOPED_TRACE(gif ? "--gif" : "--out");
        TempFolder top;
        const fs::path pictures = top.Path() / "pictures";
        fs::create_directory(pictures);
        for (const char* name : {"a", "b", "c"})
            WriteBytes((pictures / name).string(), "the earlier picture");
        fs::permissions(pictures / "a", fs::perms(0640));
        fs::create_symlink(pictures / "a", top.Path() / "absolute");
        fs::create_symlink("pictures/b", top.Path() / "relative");
        fs::create_symlink("pictures/c", top.Path() / "middle");
        fs::create_symlink("middle", top.Path() / "chain");
        fs::create_symlink("pictures/new", top.Path() / "ahead");
        for (const char* link : {"absolute", "relative", "chain", "ahead"}) {
            SCOPED_TRACE(link);
            const RenderRun run =
                Render("--size 16x10 --ms 100 --time 1 --profile '" + Profile() + "' " +
                       (gif ? "--gif '" : "--out '") + (top.Path() / link).string() + "'");
            ASSERT_EQ(run.exitCode, 0) << run.errors;
            EXPECT_TRUE(fs::is_symlink(top.Path() / link));
        }
        for (const char* name : {"a", "b", "c", "new"})
            EXPECT_TRUE(IsPicture((pictures / name).string(), gif)) << name;
        EXPECT_EQ(fs::status(pictures / "a").permissions(), fs::perms(0640));
        EXPECT_EQ(Listing(pictures), (std::vector<std::string>{"a", "b", "c", "new"}));
        EXPECT_EQ(Listing(top.Path()),
                  (std::vector<std::string>{"absolute", "ahead", "chain", "middle", "pictures",
                                            "relative"}));
    }
}

// A name whose file is there and is not a regular file is refused in one line, before
// the show, and left as it was: a folder, a pipe, a device (through a link: /dev/full),
// and a loop of links.
TEST_F(RenderTest, PicturesRefuseWhatIsNotARegularFile) {
    namespace fs = std::filesystem;
    fs::create_directory(Out("folder"));
    ASSERT_EQ(mkfifo(Out("pipe").c_str(), 0600), 0);
    fs::create_symlink("/dev/full", Out("device"));
    fs::create_symlink("loop", Out("loop"));
    const struct {
        const char* name;
        const char* reason;
    } cases[] = {
        {"folder", "not a regular file"},
        {"pipe", "not a regular file"},
        {"device", "not a regular file"},
        {"loop", std::strerror(ELOOP)},
    };
    for (const char* option : {"--out", "--gif"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(option) + " " + c.name);
            const RenderRun run = Render("--ms 100 --profile '" + Profile() + "' " + option + " '" +
                                         Out(c.name) + "'");
            EXPECT_EQ(run.exitCode, 1);
            EXPECT_EQ(run.errors,
                      "quenva-render: cannot write " + Out(c.name) + ": " + c.reason + "\n");
        }
    }
    EXPECT_TRUE(fs::is_directory(Out("folder")) && fs::is_empty(Out("folder")));
    EXPECT_TRUE(fs::is_fifo(Out("pipe")));
    EXPECT_TRUE(fs::is_symlink(Out("device")) && fs::is_character_file("/dev/full"));
    EXPECT_TRUE(fs::is_symlink(Out("loop")));
    EXPECT_EQ(Listing(folder_.Path()),
              (std::vector<std::string>{"device", "folder", "loop", "pipe"}));
}

// A disk that takes no more mid-way (a file size limit below the picture's size, its
// signal ignored so that the write fails) is an error of one line, and the earlier
// picture stays whole, with nothing else left beside it.
TEST_F(RenderTest, FullDiskKeepsTheEarlierPicture) {
    for (const char* option : {"--out", "--gif"}) {
        SCOPED_TRACE(option);
        const std::string picture = Out("picture");
        const std::string common =
            "--time 65537 --profile '" + Profile() + "' " + option + " '" + picture + "' ";
        ASSERT_EQ(Render(common + "--size 16x10 --ms 100").exitCode, 0);
        const std::string earlier = ReadBytes(picture);
        ASSERT_FALSE(earlier.empty());
        const RenderRun run =
            Render(common + "--size 640x480 --ms 2000", "trap '' XFSZ; ulimit -f 16;");
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.errors.rfind("quenva-render: cannot write " + picture + ": ", 0), 0u)
            << run.errors;
        EXPECT_EQ(run.errors.find('\n'), run.errors.size() - 1) << run.errors;
        EXPECT_EQ(ReadBytes(picture), earlier);
        EXPECT_EQ(Listing(folder_.Path()), std::vector<std::string>{"picture"});
        std::filesystem::remove(picture);
    }
}

// A shell command that waits (5 s at most) until the process has a file open in the
// test's folder, the GIF it writes, named or not, and then a moment more.
std::string AwaitWriting(const std::string& process) {
    return "n=0; until ls -l /proc/" + process + "/fd 2>/dev/null | grep -qF -- ' -> " +
           (std::filesystem::temp_directory_path() / "plimora-").string() +
           "' || [ $n -gt 100 ]; do sleep 0.05; n=$((n+1)); done; sleep 0.2";
}

// Ended while the GIF is being written (a show of over half an hour), the run takes its
// temporary files with it, the PNG's too, leaves an earlier PNG whole, and still ends by
// the signal.
TEST_F(RenderTest, InterruptedGifLeavesNothing) {
    WriteBytes(Out("long.png"), "the earlier picture");
    const std::string script =
        QUENVA_RENDER " --size 64x40 --ms 2000000 --fps 50 --time 1 --profile '" + Profile() +
        "' --gif '" + Out("long.gif") + "' --out '" + Out("long.png") + "' 2>/dev/null & p=$!; " +
        AwaitWriting("$p") + "; kill -TERM $p; wait $p";
    const int status = std::system(script.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
    EXPECT_EQ(Listing(folder_.Path()), std::vector<std::string>{"long.png"});
    EXPECT_EQ(ReadBytes(Out("long.png")), "the earlier picture");
}

// Killed outright while its GIF and its PNG are being written (SIGKILL: no handler runs),
// the run leaves no temporary file, since neither has a name until it is complete, and the
// earlier PNG stays whole.
TEST_F(RenderTest, KilledRunLeavesNoTemporaryFile) {
    WriteBytes(Out("long.png"), "the earlier picture");
    const std::string script =
        QUENVA_RENDER " --size 64x40 --ms 2000000 --fps 50 --time 1 --profile '" + Profile() +
        "' --gif '" + Out("long.gif") + "' --out '" + Out("long.png") + "' 2>/dev/null & p=$!; " +
        AwaitWriting("$p") + "; kill -KILL $p; wait $p";
    const int status = std::system(script.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGKILL);
    EXPECT_EQ(Listing(folder_.Path()), std::vector<std::string>{"long.png"});
    EXPECT_EQ(ReadBytes(Out("long.png")), "the earlier picture");
}

// Beside a picture, a temporary file of its name that no writer holds (one that a killed
// run left, as an older build left them) is removed by the next write of that picture,
// with unnamed files or without; one that a live writer holds locked (flock here) stays,
// and so do files of other names.
TEST_F(RenderTest, NextWriteRemovesWhatNoWriterHolds) {
    for (const char* preload : {"", "LD_PRELOAD='" NO_UNNAMED_FILES "'"}) {
        SCOPED_TRACE(preload);
        for (const char* name : {"x.png.Dead01", "x.png.Live01", "x.png.other", "y.png.Dead02"})
            WriteBytes(Out(name), "a part of a picture");
        TempFolder signals;
        const std::string held = signals.File("held");
        // The live writer: a process that holds the lock, and says so once it has it.
        const std::string script = "(exec 9<'" + Out("x.png.Live01") + "'; flock 9; : >'" + held +
                                   "'; exec sleep 30) & p=$!; n=0; until [ -e '" + held +
                                   "' ] || [ $n -gt 100 ]; do sleep 0.05; n=$((n+1)); done; env " +
                                   preload + " " QUENVA_RENDER " --size 16x10 --ms 20 --profile '" +
                                   Profile() + "' --out '" + Out("x.png") +
                                   "'; code=$?; kill $p; exit $code";
        const int status = std::system(script.c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
        EXPECT_EQ(
            Listing(folder_.Path()),
            (std::vector<std::string>{"x.png", "x.png.Live01", "x.png.other", "y.png.Dead02"}));
        for (const std::string& name : Listing(folder_.Path()))
            std::filesystem::remove(Out(name.c_str()));
    }
}

// Where the file system offers no unnamed files, each picture is written to a named file
// beside it, which its writer holds locked while it lives: the next write of that picture
// removes what a killed writer left, and leaves a live writer's file in progress alone.
TEST_F(RenderTest, NextWriteRemovesOnlyADeadWritersTemporaryFile) {
    const std::string render = "env LD_PRELOAD='" NO_UNNAMED_FILES "' " QUENVA_RENDER
                               " --time 1 --profile '" +
                               Profile() + "' --gif '" + Out("show.gif") + "' ";
    const std::string leftovers = "ls '" + folder_.Path().string() + "' | grep -c '^show.gif\\.'";
    // A long writer, another write of its picture beside it, then the long one killed and
    // its picture written once more.
    const std::string script =
        render + "--size 64x40 --ms 2000000 --fps 50 2>/dev/null & p=$!; n=0; until [ \"$(" +
        leftovers + ")\" = 1 ] || [ $n -gt 100 ]; do sleep 0.05; n=$((n+1)); done; sleep 0.2; " +
        render + "--size 16x10 --ms 100 || exit 11; [ \"$(" + leftovers +
        ")\" = 1 ] || exit 12; kill -KILL $p; wait $p; [ \"$(" + leftovers +
        ")\" = 1 ] || exit 13; " + render + "--size 16x10 --ms 200 || exit 14; exit 0";
    const int status = std::system(script.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    // 12: the live writer's file was taken; 13: the killed writer left none to remove.
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(Listing(folder_.Path()), std::vector<std::string>{"show.gif"});
    EXPECT_EQ(ReadGif(Out("show.gif")).frames.size(), 2u);
}

// The presenters' screens: the graphics processor's look-up (Mesa's renderer, with no
// window) shows exactly what the processor's conversion shows, at sizes odd and even,
// with a full palette, a smaller one and none (the notice drawn as codes too), while the
// tile grows and after it is complete and flowing.
class ScreenTest : public RenderTest {
  protected:
    // The screen that `presenter` puts up for the arguments, or a skip where the gpu
    // presenter can have no EGL display at all.
    Picture Screen(const std::string& presenter, const std::string& args) {
        const std::string name = "screen-" + presenter + ".png";
        RenderRun run = Render("--time 65537 --profile '" + Profile() + "' --screen '" +
                               Out(name.c_str()) + "' --presenter " + presenter + " " + args);
        if (run.exitCode != 0) {
            noDisplay_ = run.errors.find("no EGL display") != std::string::npos;
            if (!noDisplay_)
                ADD_FAILURE() << args << ": " << run.errors;
            return Picture{};
        }
        return ReadPng(Out(name.c_str()));
    }
    bool noDisplay_ = false;
};

TEST_F(ScreenTest, GpuScreenEqualsCpuScreenPixelForPixel) {
    const char* sizes[] = {"333x201", "97x61", "640x480", "1x1"};
    const char* palettes[] = {"256", "64", "0"};
    const char* phases[] = {"--ms 700", "--from 9000 --ms 420"}; // growing; complete, flowing
    for (const char* size : sizes) {
        for (const char* palette : palettes) {
            for (const char* phase : phases) {
                const std::string args =
                    std::string("--size ") + size + " --palette-size " + palette + " " + phase;
                const Picture cpu = Screen("cpu", args);
                const Picture gpu = Screen("gpu", args);
                if (noDisplay_)
                    GTEST_SKIP() << "no EGL display can be had here";
                ASSERT_TRUE(cpu.ok && cpu.rgb && gpu.ok && gpu.rgb) << args;
                ASSERT_EQ(gpu.width, cpu.width) << args;
                ASSERT_EQ(gpu.height, cpu.height) << args;
                const auto differ =
                    std::mismatch(cpu.codes.begin(), cpu.codes.end(), gpu.codes.begin());
                if (differ.first != cpu.codes.end()) {
                    const size_t pixel = size_t(differ.first - cpu.codes.begin()) / 3;
                    ADD_FAILURE() << args << ": first differing pixel ("
                                  << pixel % size_t(cpu.width) << ", " << pixel / size_t(cpu.width)
                                  << ")";
                }
                // The screen is the show, not a blank: the notice or the pattern is on it.
                if (std::string(size) != "1x1") {
                    EXPECT_NE(std::set<uint8_t>(cpu.codes.begin(), cpu.codes.end()).size(), 1u)
                        << args;
                }
            }
        }
    }
}

// Once the tile is complete the gpu presenter sends the colours alone each frame (256
// entries of 4 bytes); while it grows, the colours and the rows that changed, far less
// than the whole screen.
TEST_F(ScreenTest, GpuPresenterSendsOnlyWhatChanged) {
    const std::string screen = Out("screen.png");
    RenderRun run = Render("--time 65537 --profile '" + Profile() + "' --size 800x600 --screen '" +
                               screen + "' --presenter gpu --ms 4000",
                           "PLIMORA_PRESENT_STATS=1");
    if (run.exitCode != 0 && run.errors.find("no EGL display") != std::string::npos)
        GTEST_SKIP() << "no EGL display can be had here";
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    std::vector<std::pair<uint64_t, uint64_t>> seconds; // frames, bytes
    for (size_t at = 0; (at = run.errors.find("present: gpu, ", at)) != std::string::npos; ++at) {
        unsigned long long frames = 0, bytes = 0;
        ASSERT_EQ(std::sscanf(run.errors.c_str() + at, "present: gpu, %llu frames, %llu bytes",
                              &frames, &bytes),
                  2);
        seconds.emplace_back(frames, bytes);
    }
    ASSERT_EQ(seconds.size(), 4u) << run.errors; // seconds 0 to 3 of the show
    const uint64_t screenBytes = 800 * 600, colours = 50 * 1024;
    EXPECT_GE(seconds[0].second, screenBytes); // the first frame sends the whole screen
    // Second 1 draws (the tile takes about 1.5 s): the colours and some rows, less in 50
    // frames than one whole screen.
    EXPECT_EQ(seconds[1].first, 50u);
    EXPECT_GT(seconds[1].second, colours);
    EXPECT_LT(seconds[1].second, screenBytes);
    // The tile is complete: the colours alone.
    EXPECT_EQ(seconds[3], std::make_pair(uint64_t(50), colours));
}

} // namespace
