// Showing a surface: the conversion of codes through the colour table, and frames
// converted only when something changed.

#include "tests/platform_qt/platform_fixture.h"

#include "platform/core/emulated_display.h"
#include "platform/core/frame_conversion.h"
#include "platform/core/window_record.h"
#include "platform/display_testing.h"
#include "platform/gdi.h"
#include "platform/qt/host_window.h"

#include <QApplication>
#include <QBackingStore>
#include <QTest>

#include <cstdio>

namespace {

TEST(FrameConversion, EveryPathGivesEveryPixelItsCodesTableEntry) {
    ColourTable opaque;
    ColourTable translucent; // not what BuildColourTable makes, but still a table
    for (size_t i = 0; i < 256; ++i) {
        opaque[i] = 0xFF000000u | uint32_t(i * 0x010203u);
        translucent[i] = uint32_t(i * 0x01030507u);
    }
    const ConversionPath paths[] = {ConversionPath::Plain, ConversionPath::Vbmi};
    for (ConversionPath path : paths) {
        if (!ConversionPathRuns(path)) {
            std::printf("conversion path %d does not run on this processor\n", int(path));
        }
    }
    // Lengths around the eight- and 64-code steps, so that every tail is covered too;
    // from 256 codes on, every code occurs.
    for (const ColourTable* table : {&opaque, &translucent}) {
        for (size_t count : {0u, 1u, 7u, 8u, 9u, 17u, 63u, 64u, 65u, 127u, 200u, 1000u, 4099u}) {
            std::vector<uint8_t> codes(count);
            for (size_t i = 0; i < count; ++i) {
                codes[i] = uint8_t(i * 37 + 11);
            }
            std::vector<uint32_t> chosen(count + 1, 0xDEADBEEF);
            ConvertCodesToPixels(codes.data(), count, *table, chosen.data());
            std::vector<std::vector<uint32_t>> byPath;
            for (ConversionPath path : paths) {
                byPath.emplace_back(count + 1, 0xDEADBEEF);
                ConvertCodesToPixelsBy(path, codes.data(), count, *table, byPath.back().data());
            }
            byPath.push_back(std::move(chosen));
            for (size_t p = 0; p < byPath.size(); ++p) {
                const std::vector<uint32_t>& pixels = byPath[p];
                for (size_t i = 0; i < count; ++i) {
                    ASSERT_EQ(pixels[i], (*table)[codes[i]])
                        << "path " << p << " count " << count << " at " << i;
                }
                EXPECT_EQ(pixels[count], 0xDEADBEEF) << "path " << p; // nothing past the end
            }
        }
    }
}

TEST(FrameConversion, ColourTableIsOpaqueRgb) {
    std::array<Rgb, 256> colours{};
    colours[3] = Rgb{0x12, 0x34, 0x56};
    ColourTable table;
    BuildColourTable(colours, &table);
    EXPECT_EQ(table[3], 0xFF123456u);
    EXPECT_EQ(table[0], 0xFF000000u);
}

// Displays of other pixel layouts: each level scaled to its mask's width and shifted into
// it, the bytes reversed for a display of the other byte order.
TEST(FrameConversion, MaskedTablesPutEachChannelInItsBits) {
    std::array<Rgb, 256> colours{};
    colours[1] = Rgb{0x12, 0x34, 0x56};
    colours[2] = Rgb{255, 128, 0};
    struct Case {
        const char* layout;
        uint32_t red, green, blue;
        bool swap;
        uint32_t first, second;
    } cases[] = {
        {"8 bits from the top", 0xFF0000, 0xFF00, 0xFF, false, 0x123456, 0xFF8000},
        {"blue at the top", 0xFF, 0xFF00, 0xFF0000, false, 0x563412, 0x0080FF},
        {"the other byte order", 0xFF0000, 0xFF00, 0xFF, true, 0x56341200, 0x0080FF00},
        // 10 bits each: 0x12 -> 72, 0x34 -> 209, 0x56 -> 345, 128 -> 514, 255 -> 1023.
        {"10 bits each", 0x3FF00000, 0xFFC00, 0x3FF, false, (72u << 20) | (209u << 10) | 345u,
         (1023u << 20) | (514u << 10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        ColourTable table;
        BuildMaskedColourTable(colours, c.red, c.green, c.blue, c.swap, &table);
        EXPECT_EQ(table[0], 0u);
        EXPECT_EQ(table[1], c.first);
        EXPECT_EQ(table[2], c.second);
    }
}

// A presenter converting into its caller's buffer, whose rows are wider than the
// surface: each row lands at its place, the padding is untouched, and a second call
// without a change is not stale.
TEST(FrameConversion, PresenterConvertsIntoRowsOfItsCallersBuffer) {
    EmulatedSurface surface(3, 2);
    surface.SetCode(2, 1, WhiteCode);
    SurfacePresenter presenter([](const std::array<Rgb, 256>& colours, ColourTable* table) {
        BuildMaskedColourTable(colours, 0xFF, 0xFF00, 0xFF0000, false, table);
    });
    ASSERT_TRUE(presenter.Stale(surface));
    std::vector<uint32_t> pixels(4 * 2, 0xDEADBEEF);
    presenter.ConvertInto(surface, pixels.data(), 4);
    const Rgb& white = EmulatedDisplay::Colours()[WhiteCode];
    const uint32_t whitePixel = (uint32_t(white.b) << 16) | (uint32_t(white.g) << 8) | white.r;
    EXPECT_EQ(pixels, (std::vector<uint32_t>{0, 0, 0, 0xDEADBEEF, 0, 0, whitePixel, 0xDEADBEEF}));
    EXPECT_FALSE(presenter.Stale(surface));
    surface.Resize(4, 2);
    EXPECT_TRUE(presenter.Stale(surface));
}

using PresentationTest = PlatformTest;

TEST_F(PresentationTest, FramesAreConvertedOnlyWhenThePixelsChange) {
    HWND window = MakeWindow(WS_POPUP | WS_VISIBLE, 0, 64, 32);
    auto* host = qobject_cast<HostWindow*>(WidgetOfWindow(window));
    ASSERT_NE(host, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host));
    ASSERT_TRUE(RunUntil([&] { return host->Presenter().FramesConverted() >= 1; }));
    QTest::qWait(100); // several display refreshes without a change
    uint64_t frames = host->Presenter().FramesConverted();
    EXPECT_EQ(frames, 1u);

    EmulatedSurface& surface = *FindWindowRecord(window)->surface;
    surface.SetCode(3, 4, 255);
    surface.SetCode(5, 6, 250);
    ASSERT_TRUE(RunUntil([&] { return host->Presenter().FramesConverted() > frames; }));
    QTest::qWait(100);
    EXPECT_EQ(host->Presenter().FramesConverted(), frames + 1); // two changes, one frame
    // The frames went straight into the backing store's image, with no frame between.
    EXPECT_FALSE(host->Presenter().MadeOwnFrame());
    ASSERT_EQ(host->backingStore()->paintDevice()->devType(), QInternal::Image);
    const QImage& screen = *static_cast<QImage*>(host->backingStore()->paintDevice());
    const Rgb& white = EmulatedDisplay::Colours()[255];
    const Rgb& grey = EmulatedDisplay::Colours()[250];
    EXPECT_EQ(screen.pixel(3, 4), qRgb(white.r, white.g, white.b));
    EXPECT_EQ(screen.pixel(5, 6), qRgb(grey.r, grey.g, grey.b));
    EXPECT_EQ(screen.pixel(4, 4), qRgb(0, 0, 0));
    // A picture of the window (not the screen) gets a frame of its own, the same pixels,
    // and leaves the screen's frame as it was: nothing stale, nothing to repaint.
    QImage shown = host->grab().toImage();
    EXPECT_EQ(shown.pixel(3, 4), qRgb(white.r, white.g, white.b));
    EXPECT_TRUE(host->Presenter().MadeOwnFrame());
    EXPECT_FALSE(host->Presenter().Stale(surface));
}

// A change painted while only part of the window is exposed again reaches the screen:
// the partial paint does not count as the whole frame presented.
TEST_F(PresentationTest, APartialPaintLeavesTheRestStale) {
    HWND window = MakeWindow(WS_POPUP | WS_VISIBLE, 0, 64, 32);
    auto* host = qobject_cast<HostWindow*>(WidgetOfWindow(window));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host));
    ASSERT_TRUE(
        RunUntil([&] { return !host->Presenter().Stale(*FindWindowRecord(window)->surface); }));
    EmulatedSurface& surface = *FindWindowRecord(window)->surface;
    surface.SetCode(40, 20, WhiteCode);
    host->repaint(QRect(0, 0, 8, 8)); // the change lies outside
    EXPECT_TRUE(host->Presenter().Stale(surface));
    ASSERT_TRUE(RunUntil([&] { return !host->Presenter().Stale(surface); }));
    const QImage& screen = *static_cast<QImage*>(host->backingStore()->paintDevice());
    const Rgb& white = EmulatedDisplay::Colours()[WhiteCode];
    EXPECT_EQ(screen.pixel(40, 20), qRgb(white.r, white.g, white.b));
}

} // namespace

namespace {

// The renderer's notice: 32 pixels high, a variable-pitch serif face, white on black,
// clipped to a rectangle.
TEST_F(PresentationTest, TextIsDrawnInARealFontOnTheFixedGreysWithinItsClip) {
    HWND window = DisplayTesting::CreateSurfaceWindow(300, 80);
    HDC dc = GetDC(window);
    HFONT font = CreateFont(32, 0, 0, 0, FW_DONTCARE, 0, 0, 0, DEFAULT_CHARSET, OUT_TT_PRECIS,
                            CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, VARIABLE_PITCH | FF_ROMAN, "");
    HFONT previous = SelectObject(dc, font);
    DWORD extent = GetTextExtent(dc, "Plimora", 7);
    EXPECT_GT(LOWORD(extent), 40);
    EXPECT_NEAR(HIWORD(extent), 32, 2);
    SetTextColor(dc, RGB(255, 255, 255));
    SetBkColor(dc, RGB(0, 0, 0));
    RECT clip{0, 0, 60, 80};
    ExtTextOut(dc, 10, 20, ETO_CLIPPED, &clip, "Plimora", 7, nullptr);
    SelectObject(dc, previous);
    DeleteObject(font);
    ReleaseDC(window, dc);

    const EmulatedSurface& surface = *DisplayTesting::Surface(window);
    int white = 0, greys = 0;
    for (int y = 0; y < surface.Height(); ++y) {
        for (int x = 0; x < surface.Width(); ++x) {
            uint8_t code = surface.Code(x, y);
            ASSERT_GE(code, FirstFixedCode);
            bool inside = x >= 10 && x < 60 && y >= 20 && y < 20 + HIWORD(extent);
            if (!inside) {
                ASSERT_EQ(code, BlackCode) << x << "," << y; // clipped, and off the cells
            }
            white += code == WhiteCode ? 1 : 0;
            greys += code != WhiteCode && code != BlackCode ? 1 : 0;
        }
    }
    EXPECT_GT(white, 30);
    EXPECT_GT(greys, 10); // anti-aliased edges on the greys between
    DisplayTesting::DestroySurfaceWindow(window);
}

} // namespace
