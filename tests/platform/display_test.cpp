// The emulated display behind the drawing, palette and memory services.
#include "platform/core/emulated_display.h"
#include "platform/display_testing.h"
#include "platform/gdi.h"
#include "platform/memory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// A palette record of the given colours in the block layout, all entries reserved.
struct Record {
    // Bytes 0-1 hold the version, 2-3 the entry count, then come four bytes per colour with the
    // flags last. Tests patch this directly: entry 3's flags are at 4 + 4 * 3 + 3 = 19.
    std::vector<uint8_t> bytes;
    // The version can be overridden so that a test can build a record to be refused. An empty
    // colour list still gives the four header bytes, with a count of 0.
    explicit Record(const std::vector<Rgb>& colours, WORD version = 0x0300) {
        bytes.resize(4 + 4 * colours.size());
        WORD count = WORD(colours.size());
        std::memcpy(&bytes[0], &version, 2);
        std::memcpy(&bytes[2], &count, 2);
        for (size_t k = 0; k < colours.size(); ++k) {
            bytes[4 + 4 * k] = colours[k].r;
            bytes[5 + 4 * k] = colours[k].g;
            bytes[6 + 4 * k] = colours[k].b;
            bytes[7 + 4 * k] = PC_RESERVED;
        }
    }
    // Points into the vector, so it holds only while the record lives. In a call such as
    // CreatePalette(Record(...).get()) the temporary lasts until the full expression ends.
    const LOGPALETTE* get() const { return reinterpret_cast<const LOGPALETTE*>(bytes.data()); }
};

// Entry k is (k, 2k, 3k), so a value read back tells both the entry and the channel: entry 39 is
// (39, 78, 117). The channels are bytes, so 3k wraps once k passes 85.
std::vector<Rgb> Ramp(int n) {
    std::vector<Rgb> colours;
    for (int k = 0; k < n; ++k)
        colours.push_back(Rgb{BYTE(k), BYTE(2 * k), BYTE(3 * k)});
    return colours;
}

// Each test starts on a black surface of 16 by 8 pixels with one open context, so (15, 7) is the
// last pixel inside.
class Display : public ::testing::Test {
  protected:
    // The reset comes before the window is made, so palettes, sizes or forced failures of an
    // earlier test do not reach this one.
    void SetUp() override {
        DisplayTesting::Reset();
        window = DisplayTesting::CreateSurfaceWindow(16, 8);
        dc = GetDC(window);
    }
    void TearDown() override {
        ReleaseDC(window, dc);
        DisplayTesting::DestroySurfaceWindow(window);
    }
    // Reads the stored colour code, not the colour it currently stands for. Palette changes can
    // alter the second without the first.
    uint8_t Code(int x, int y) { return DisplayTesting::Surface(window)->Code(x, y); }

    HWND window = nullptr;
    HDC dc = nullptr;
};

TEST_F(Display, FixedColoursAreTwentyGreysFromBlackToWhite) {
    const auto& colours = DisplayTesting::Colours();
    EXPECT_EQ(colours[236].r, 0);
    EXPECT_EQ(colours[255].r, 255);
    for (int code = 237; code < 256; ++code) {
        // Strictly rising values mean that no two of the twenty codes share a grey, so a
        // nearest-grey search has distinct candidates.
        EXPECT_GT(colours[size_t(code)].r, colours[size_t(code - 1)].r);
        EXPECT_EQ(colours[size_t(code)].r, colours[size_t(code)].g);
        EXPECT_EQ(colours[size_t(code)].r, colours[size_t(code)].b);
    }
    // A fresh surface is black.
    EXPECT_EQ(Code(0, 0), BlackCode);
}

TEST_F(Display, RgbPixelsTakeTheNearestFixedGrey) {
    struct Case {
        COLORREF colour;
        uint8_t code;
    } cases[] = {
        {RGB(0, 0, 0), 236},       {RGB(255, 255, 255), 255}, {RGB(255, 0, 0), 242},
        {RGB(128, 128, 128), 246}, {RGB(40, 40, 40), 239},    {RGB(250, 250, 250), 255},
    };
    // The expected codes fit twenty even steps of 255 / 19, about 13.4, applied to the mean of the
    // channels. Pure red has mean 85, which is 6.3 steps, so 236 + 6 = 242; grey 128 is 9.5 steps,
    // rounded up to 10, so 246.
    for (const Case& c : cases) {
        SetPixel(dc, 3, 2, c.colour);
        EXPECT_EQ(Code(3, 2), c.code) << std::hex << c.colour;
    }
}

TEST_F(Display, PixelsOutsideTheSurfaceAreClipped) {
    uint64_t before = DisplayTesting::Surface(window)->Generation();
    // x 16 and y 8 are the first coordinates past the edges, and -1 the last before them. A
    // clipped pixel answers -1 cast to COLORREF, not a colour.
    for (auto [x, y] : {std::pair{-1, 0}, {16, 0}, {0, -1}, {0, 8}, {100000, 5}})
        EXPECT_EQ(SetPixel(dc, x, y, RGB(255, 255, 255)), COLORREF(-1));
    // A refused pixel must not count as a change, or a presenter would redraw for nothing.
    EXPECT_EQ(DisplayTesting::Surface(window)->Generation(), before);
    SetPixel(dc, 15, 7, RGB(255, 255, 255));
    EXPECT_EQ(Code(15, 7), WhiteCode);
    EXPECT_GT(DisplayTesting::Surface(window)->Generation(), before);
}

// The rows changed after a generation are those a presenter that keeps the codes sends
// again: a pixel written with its own code, or outside the surface, changes no row.
TEST(SurfaceRows, EachRowKeepsTheGenerationOfItsLatestChange) {
    EmulatedSurface surface(7, 5);
    // The comparison is strict: a row last changed at exactly the generation already seen is not
    // listed again.
    const auto changedAfter = [&](uint64_t seen) {
        std::vector<int> rows;
        for (int y = 0; y < surface.Height(); ++y)
            if (surface.RowGeneration(y) > seen)
                rows.push_back(y);
        return rows;
    };
    uint64_t seen = surface.Generation();
    EXPECT_TRUE(changedAfter(seen).empty());
    surface.SetCode(3, 1, 7);
    surface.SetCode(6, 4, 9);
    surface.SetCode(0, 2, BlackCode); // already black
    surface.SetCode(7, 3, 5);         // outside
    EXPECT_EQ(changedAfter(seen), (std::vector<int>{1, 4}));
    seen = surface.Generation();
    // The bottom edge is exclusive, so rows 2 and 3 are filled but not row 4; of the columns, -3
    // to 3, only 0 to 3 exist.
    surface.Fill(RECT{-3, 2, 4, 4}, 11); // rows 2 and 3, clipped on the left
    EXPECT_EQ(changedAfter(seen), (std::vector<int>{2, 3}));
    seen = surface.Generation();
    surface.Fill(RECT{0, 6, 7, 9}, 11); // below the surface
    EXPECT_TRUE(changedAfter(seen).empty());
    // After a resize every remaining row counts as changed, since what a presenter kept belongs to
    // the old size.
    surface.Resize(4, 3);
    EXPECT_EQ(changedAfter(seen), (std::vector<int>{0, 1, 2}));
    surface.Resize(0, 0);
    EXPECT_EQ(surface.Height(), 0);
}

TEST_F(Display, PaletteIndexWritesTheIndexOfTheRealisedPalette) {
    Record record(Ramp(40));
    HPALETTE palette = CreatePalette(record.get());
    ASSERT_NE(palette, nullptr);
    // Through the default palette an index names a fixed colour.
    SetPixel(dc, 0, 0, PALETTEINDEX(19));
    // The twenty fixed colours sit at codes 236 to 255, so index 19 becomes 236 + 19 = 255, which
    // is white.
    EXPECT_EQ(Code(0, 0), 255);

    // The previous palette is kept, because it has to be selected back before the new one is
    // deleted.
    HPALETTE old = SelectPalette(dc, palette, 0);
    EXPECT_NE(old, nullptr);
    // Selected but not realised: the nearest grey of the entry's colour.
    SetPixel(dc, 0, 0, PALETTEINDEX(39)); // (39, 78, 117), mean 78
    EXPECT_EQ(Code(0, 0), EmulatedDisplay::NearestFixedCode(RGB(78, 78, 78)));

    // Realising answers the number of entries, 40. From here on an index below 40 is written as
    // the code itself, with no search for a near grey.
    EXPECT_EQ(RealizePalette(dc), 40);
    EXPECT_EQ(DisplayTesting::RealisedPalette(), palette);
    struct Case {
        WORD index;
        uint8_t code;
    } cases[] = {{1, 1}, {39, 39}, {40, 0}, {235, 0}, {300, 0}};
    // Index 39 is the last entry. 40, 235 and 300 lie past the end and all give code 0, rather
    // than wrapping or reaching the fixed greys.
    for (const Case& c : cases) {
        SetPixel(dc, 1, 1, PALETTEINDEX(c.index));
        EXPECT_EQ(Code(1, 1), c.code) << c.index;
    }
    const auto& colours = DisplayTesting::Colours();
    EXPECT_EQ(colours[39].g, 78);
    EXPECT_EQ(colours[40].r, 0); // codes past the palette are black
    EXPECT_EQ(SelectPalette(dc, old, 0), palette);
    EXPECT_EQ(DeleteObject(palette), 1);
    // Deleting the realised palette also clears it as the realised one, so no dead handle stays
    // behind.
    EXPECT_EQ(DisplayTesting::RealisedPalette(), nullptr);
}

TEST_F(Display, AnimatePaletteChangesTheRealisedColoursAtOnce) {
    Record record(Ramp(4));
    record.bytes[4 + 4 * 3 + 3] = 0; // entry 3 not reserved: it keeps its colour
    // Two palettes from one record, of which only this one is realised, separate a change to the
    // palette from a change to the display.
    HPALETTE shown = CreatePalette(record.get());
    HPALETTE hidden = CreatePalette(record.get());
    SelectPalette(dc, shown, 0);
    RealizePalette(dc);
    SetPixel(dc, 2, 2, PALETTEINDEX(2));

    // Colours and pixels have separate generations. An animation raises the first by one and
    // leaves the second, so the same codes need only be shown in new colours.
    uint64_t colourGeneration = EmulatedDisplay::ColourGeneration();
    uint64_t pixelGeneration = DisplayTesting::Surface(window)->Generation();
    PALETTEENTRY update[4] = {{9, 9, 9, 1}, {8, 8, 8, 1}, {7, 7, 7, 1}, {6, 6, 6, 1}};
    EXPECT_EQ(AnimatePalette(shown, 0, 4, update), 1);
    EXPECT_EQ(EmulatedDisplay::ColourGeneration(), colourGeneration + 1);
    EXPECT_EQ(DisplayTesting::Surface(window)->Generation(), pixelGeneration);
    EXPECT_EQ(Code(2, 2), 2); // the framebuffer keeps its codes
    const auto& colours = DisplayTesting::Colours();
    EXPECT_EQ(colours[0].r, 9);
    EXPECT_EQ(colours[2].r, 7);
    // Entry 3 is not reserved, so it keeps its ramp colour (3, 6, 9) although the update covers
    // it.
    EXPECT_EQ(colours[3].r, 3);
    auto entries = DisplayTesting::PaletteEntries(shown);
    EXPECT_EQ(entries[1].peGreen, 8);
    EXPECT_EQ(entries[3].peBlue, 9);

    // A palette that is not realised changes, the display does not.
    colourGeneration = EmulatedDisplay::ColourGeneration();
    // The update array is read from its own start, not from the first entry's index: entries 1 and
    // 2 take update[0] and update[1], so entry 2 turns red 8.
    EXPECT_EQ(AnimatePalette(hidden, 1, 2, update), 1);
    EXPECT_EQ(EmulatedDisplay::ColourGeneration(), colourGeneration);
    EXPECT_EQ(DisplayTesting::PaletteEntries(hidden)[2].peRed, 8);
    // Entries past the palette's end are ignored; an unknown palette is refused.
    EXPECT_EQ(AnimatePalette(hidden, 3, 60000, update), 1);
    EXPECT_EQ(AnimatePalette(reinterpret_cast<HPALETTE>(uintptr_t(0x42)), 0, 1, update), 0);
    SelectPalette(dc, nullptr, 0);
    DeleteObject(shown);
    DeleteObject(hidden);
}

TEST_F(Display, DeviceCapabilitiesFollowThePaletteSize) {
    struct Case {
        int size;
        bool palette;
        int reported;
    } cases[] = {{256, true, 256}, {64, true, 64}, {31, true, 31},
                 {0, false, 0},    {-7, false, 0}, {1 << 20, true, 32767}};
    // A size of zero or less means a display without a palette. 1 << 20 is 1048576 and is reported
    // as 32767, the largest signed 16-bit value.
    for (const Case& c : cases) {
        DisplayTesting::SetPaletteSize(c.size);
        EXPECT_EQ((GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE) != 0, c.palette) << c.size;
        // The other raster capabilities stay, whatever the palette size.
        EXPECT_NE(GetDeviceCaps(dc, RASTERCAPS) & ~RC_PALETTE, 0);
        EXPECT_EQ(GetDeviceCaps(dc, SIZEPALETTE), c.reported) << c.size;
    }
    EXPECT_EQ(GetDeviceCaps(nullptr, RASTERCAPS), 0);
}

TEST_F(Display, ContextsAreCheckedAndReleased) {
    // The count already includes the fixture's own context, so the test compares against it rather
    // than against zero.
    int live = DisplayTesting::LiveDeviceContexts();
    EXPECT_EQ(GetDC(reinterpret_cast<HWND>(uintptr_t(0x7777))), nullptr);
    // The screen's context: capabilities, but no pixels.
    HDC screen = GetDC(nullptr);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(GetDeviceCaps(screen, SIZEPALETTE), 256);
    EXPECT_EQ(SetPixel(screen, 0, 0, RGB(0, 0, 0)), COLORREF(-1));
    // A refused release leaves the context live, which is why the next call, with the right
    // window, still succeeds and the one after it fails.
    EXPECT_EQ(ReleaseDC(window, screen), 0); // not this window's context
    EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
    EXPECT_EQ(ReleaseDC(nullptr, screen), 0);
    // A released handle draws nothing, even when its slot is in use again.
    HDC again = GetDC(window);
    EXPECT_EQ(SetPixel(screen, 0, 0, RGB(255, 255, 255)), COLORREF(-1));
    EXPECT_EQ(Code(0, 0), BlackCode);
    ReleaseDC(window, again);
    EXPECT_EQ(DisplayTesting::LiveDeviceContexts(), live);
}

TEST_F(Display, AContextOutlivingItsWindowDrawsNothing) {
    HWND other = DisplayTesting::CreateSurfaceWindow(4, 4);
    HDC otherDc = GetDC(other);
    DisplayTesting::DestroySurfaceWindow(other);
    EXPECT_EQ(SetPixel(otherDc, 1, 1, RGB(0, 0, 0)), COLORREF(-1));
    // Text on a lost window still reports success, unlike a pixel, which answers -1.
    EXPECT_EQ(ExtTextOut(otherDc, 0, 0, 0, nullptr, "x", 1, nullptr), 1);
    // Destroying the window does not release its context; that is still the caller's to do, and
    // works with the dead window's handle.
    EXPECT_EQ(ReleaseDC(other, otherDc), 1);
}

TEST_F(Display, FillRectPaintsTheClippedRectangle) {
    SetPixel(dc, 0, 0, RGB(255, 255, 255));
    RECT all{-5, -5, 100, 100};
    FillRect(dc, &all, GetStockObject(0)); // white
    EXPECT_EQ(Code(15, 7), WhiteCode);
    // Right and bottom are exclusive: columns 2 and 3 of rows 1 and 2 turn black, while (4, 2) and
    // (3, 3) stay white.
    RECT part{2, 1, 4, 3};
    FillRect(dc, &part, GetStockObject(BLACK_BRUSH));
    EXPECT_EQ(Code(2, 1), BlackCode);
    EXPECT_EQ(Code(3, 2), BlackCode);
    EXPECT_EQ(Code(4, 2), WhiteCode);
    EXPECT_EQ(Code(3, 3), WhiteCode);
    FillRect(dc, &all, GetStockObject(5)); // the null brush
    EXPECT_EQ(Code(15, 7), WhiteCode);
    EXPECT_EQ(GetStockObject(6), nullptr);
}

TEST_F(Display, CreatePaletteTakesOnlyAValidRecord) {
    int live = DisplayTesting::LivePalettes();
    EXPECT_EQ(CreatePalette(nullptr), nullptr);
    EXPECT_EQ(CreatePalette(Record(Ramp(3), 0x0200).get()), nullptr);
    EXPECT_EQ(CreatePalette(Record({}).get()), nullptr);
    // The forced failure is used up by one call: the valid record is refused once and accepted the
    // next time.
    DisplayTesting::FailNextCreatePalette();
    EXPECT_EQ(CreatePalette(Record(Ramp(3)).get()), nullptr);
    HPALETTE palette = CreatePalette(Record(Ramp(3)).get());
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(DisplayTesting::PaletteEntries(palette)[2].peBlue, 6);
    // Just one palette was added, so the refused calls left nothing behind.
    EXPECT_EQ(DisplayTesting::LivePalettes(), live + 1);
    EXPECT_EQ(DeleteObject(palette), 1);
    // A second delete answers 0, and the dead handle cannot be selected either.
    EXPECT_EQ(DeleteObject(palette), 0);
    EXPECT_EQ(SelectPalette(dc, palette, 0), nullptr);
    EXPECT_EQ(DisplayTesting::LivePalettes(), live);
}

TEST_F(Display, MemoryBlocksAreZeroedLockedAndFreed) {
    int live = DisplayTesting::LiveBlocks();
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 952);
    ASSERT_NE(block, nullptr);
    auto* bytes = static_cast<uint8_t*>(GlobalLock(block));
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(bytes[951], 0);
    bytes[951] = 7;
    // The result tells whether locks remain, so 0 is the normal answer to the last unlock.
    // Unlocking a block that is not locked gives 0 as well.
    EXPECT_EQ(GlobalUnlock(block), 0); // no lock left
    EXPECT_EQ(GlobalUnlock(block), 0);
    EXPECT_EQ(DisplayTesting::LiveBlocks(), live + 1);
    // Null means success here. A failed free hands the handle back, as the second call shows.
    EXPECT_EQ(GlobalFree(block), nullptr);
    EXPECT_EQ(GlobalFree(block), block);
    EXPECT_EQ(GlobalLock(block), nullptr);
    DisplayTesting::FailNextGlobalAlloc();
    EXPECT_EQ(GlobalAlloc(GMEM_MOVEABLE, 16), nullptr);
    // A block of no bytes still has a handle, which counts as live until it is freed.
    HGLOBAL next = GlobalAlloc(GMEM_MOVEABLE, 0);
    EXPECT_NE(next, nullptr);
    GlobalFree(next);
    EXPECT_EQ(DisplayTesting::LiveBlocks(), live);
}

TEST_F(Display, TextIsMeasuredAndRecordedInTheSelectedFont) {
    HFONT font =
        CreateFont(32, 0, 0, 0, FW_DONTCARE, 0, 0, 0, DEFAULT_CHARSET, OUT_TT_PRECIS,
                   CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, VARIABLE_PITCH | FF_ROMAN, nullptr);
    HFONT old = SelectObject(dc, font);
    ASSERT_NE(old, nullptr);
    // The recording rasterizer: half the height per character.
    EXPECT_EQ(GetTextExtent(dc, "Plimora", 7), MAKELONG(7 * 16, 32));
    SetTextColor(dc, RGB(255, 255, 255));
    EXPECT_EQ(SetBkColor(dc, RGB(0, 0, 0)), RGB(255, 255, 255));
    RECT clip{1, 2, 9, 6};
    // The count rules, not the terminator: 7 of the 8 characters are passed on, so the exclamation
    // mark is not recorded.
    EXPECT_EQ(ExtTextOut(dc, 1, 2, ETO_CLIPPED, &clip, "Plimora!", 7, nullptr), 1);
    // Without ETO_CLIPPED the rectangle is ignored, although it is given.
    ExtTextOut(dc, 3, 4, 0, &clip, "ab", 2, nullptr);
    EXPECT_EQ(SelectObject(dc, old), font);
    EXPECT_EQ(DeleteObject(font), 1);

    // The font is deleted by now, so the records must hold its height and pitch as values.
    const auto& texts = DisplayTesting::Surface(window)->Texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].text, "Plimora");
    EXPECT_EQ(texts[0].x, 1);
    EXPECT_EQ(texts[0].y, 2);
    EXPECT_EQ(texts[0].clip.right, 9);
    EXPECT_EQ(texts[0].fontHeight, 32);
    EXPECT_EQ(texts[0].pitchAndFamily, VARIABLE_PITCH | FF_ROMAN);
    EXPECT_EQ(texts[0].textColour, RGB(255, 255, 255));
    EXPECT_EQ(texts[0].backColour, RGB(0, 0, 0));
    // Not clipped: the whole surface; in the stock font after the selection back.
    EXPECT_EQ(texts[1].clip.right, 16);
    EXPECT_EQ(texts[1].clip.bottom, 8);
    EXPECT_EQ(texts[1].fontHeight, 32);
    EXPECT_NE(GetTextExtent(dc, "ab", 2), 0u);
}

TEST_F(Display, AnInstalledRasterizerMeasuresAndDraws) {
    // One unit per character and a single white pixel at the text's origin: results that the
    // recording rasterizer would not give.
    struct Marker : TextRasterizer {
        void Measure(const std::string& text, int, BYTE, int* w, int* h) override {
            *w = int(text.size());
            *h = 1;
        }
        void Draw(EmulatedSurface& surface, const DrawnText& text) override {
            surface.SetCode(text.x, text.y, WhiteCode);
        }
    } marker;
    EmulatedDisplay::SetRasterizer(&marker);
    EXPECT_EQ(GetTextExtent(dc, "abc", 3), MAKELONG(3, 1));
    ExtTextOut(dc, 5, 6, 0, nullptr, "abc", 3, nullptr);
    // The marker is a local object, so it must be uninstalled before the test ends. Null brings
    // the recording rasterizer back, which gives 8 per character at height 16.
    EmulatedDisplay::SetRasterizer(nullptr);
    EXPECT_EQ(Code(5, 6), WhiteCode);
    EXPECT_EQ(GetTextExtent(dc, "abc", 3), MAKELONG(3 * 8, 16));
}

TEST_F(Display, ClientRectangleIsTheSurfaceSize) {
    // The nines make a member that is never written show up in the checks.
    RECT rect{9, 9, 9, 9};
    GetClientRect(window, &rect);
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.right, 16);
    EXPECT_EQ(rect.bottom, 8);
    // An unknown window empties the rectangle; the 16 from the call before must not survive.
    GetClientRect(reinterpret_cast<HWND>(uintptr_t(0x7777)), &rect);
    EXPECT_EQ(rect.right, 0);
}

} // namespace
