// quenva-render as a user runs it: its command line, the picture it writes (an 8-bit
// indexed PNG whose palette is the codes' colours), the virtual clock's ticks, the seed
// from --time, the emulated device and the profile it reads and writes.

#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstring>

#include <cstdio>
#include <set>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

struct Picture {
    bool ok = false;
    int width = 0, height = 0;
    bool indexed = false;
    int bitDepth = 0;
    std::vector<png_color> palette;
    std::vector<uint8_t> codes;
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
        // Only an 8-bit indexed picture is read on: one byte a pixel, the codes. Any other
        // form fails the tests on its header already.
        if (!picture.indexed || picture.bitDepth != 8) {
            png_destroy_read_struct(&png, &info, nullptr);
            std::fclose(file);
            picture.ok = true;
            return picture;
        }
        picture.codes.resize(size_t(picture.width) * size_t(picture.height));
        ok = ReadPngRows(png, picture.codes.data(), picture.width, picture.height);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    if (!ok)
        return Picture{};
    picture.ok = true;
    return picture;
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

class RenderTest : public ::testing::Test {
  protected:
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
        "--palette-size 70000" + out,
        "--palette-size" + out.substr(0, 0), // value missing
        "--frames 3" + out,
        "extra" + out,
        "--out",
    };
    for (const std::string& args : cases) {
        SCOPED_TRACE(args);
        const RenderRun run = Render(args);
        EXPECT_EQ(run.exitCode, 2);
        ASSERT_FALSE(run.errors.empty());
        EXPECT_EQ(run.errors.find('\n'), run.errors.size() - 1) << run.errors;
        EXPECT_EQ(run.errors.rfind("quenva-render: ", 0), 0u);
    }
    EXPECT_FALSE(Exists(Out()));
}

TEST_F(RenderTest, UnwritableOutputIsAnError) {
    const RenderRun run = Render("--ms 0 --profile '" + Profile() + "' --out '" +
                                 folder_.File("no/such/dir.png") + "'");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.errors.find("cannot write"), std::string::npos);
}

} // namespace
