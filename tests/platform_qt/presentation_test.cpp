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
    QImage shown = host->grab().toImage();
    const Rgb& white = EmulatedDisplay::Colours()[255];
    EXPECT_EQ(shown.pixel(3, 4), qRgb(white.r, white.g, white.b));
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
