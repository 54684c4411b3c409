// The saver window procedure, run through the real layer on the offscreen platform and
// the virtual clock: creation, the pace of drawing, the space bar, the pause while the
// window is disabled, tear-down.

#include "platform/core/emulated_display.h"
#include "tests/support/saver_fixture.h"

#include "platform/cursor.h"
#include "platform/gdi.h"
#include "platform/messages.h"
#include "platform/window_testing.h"
#include "shared/random.h"

#include <QTest>

namespace {

using SaverWindowTest = SaverFixture;

// Draws that follow the seed 1 after `skipped` others.
int16_t DrawAfter(int skipped) {
    SeedRandom(1);
    for (int i = 0; i < skipped; ++i)
        NextRandom();
    return NextRandom();
}

TEST_F(SaverWindowTest, CreationSeedsThenWalksThenRandomizes) {
    struct Case {
        const char* profile;
        int drawsTaken;
    } cases[] = {
        {"", 3},                                     // the colour walk only
        {"[ScreenSaver.Tresk]\nRandomized=1\n", 16}, // then the randomizer's thirteen
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.profile);
        WriteProfile(c.profile);
        SaverSettings = SaverSettingsRecord{};
        PatternState = PatternStateRecord{};
        MakeSaver(640, 480);
        const int16_t next = NextRandom();
        EXPECT_EQ(next, DrawAfter(c.drawsTaken));
        // The geometry follows the tile counts that stand after the randomizer.
        ASSERT_GT(SaverSettings.XReps, 0);
        ASSERT_GT(SaverSettings.YReps, 0);
        EXPECT_EQ(PatternState.ClientWidth, 640);
        EXPECT_EQ(PatternState.ClientHeight, 480);
        EXPECT_EQ(PatternState.HalfWidth, 640 / (2 * SaverSettings.XReps));
        EXPECT_EQ(PatternState.HalfHeight, 480 / (2 * SaverSettings.YReps));
        EXPECT_NE(SaverWindowState.DrawingTimer, 0);
        EXPECT_NE(PaletteState.PaletteHandle, nullptr);
        DestroyWindow(SaverWindow);
        TakeQuitMessage();
    }
}

TEST_F(SaverWindowTest, EachTickDrawsOneGroupOfSteps) {
    struct Case {
        int interval, groupSize;
        DWORD ms;
        int steps;
    } cases[] = {
        {20, 12, 100, 5 * 12}, // the defaults: 12 steps every 20 ms
        {50, 3, 149, 2 * 3},   // ticks at 50 and 100 only
        {50, 3, 150, 3 * 3},   // the tick at the last millisecond counts
        {0, 1, 50, 10},        // a period of 0 runs at 5 ms, not flat out
        {-7, 1, 50, 10},       // as does a negative one
        {20, 0, 100, 0},       // no steps at all
        {20, -4, 100, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.interval << " ms, " << c.groupSize << " steps");
        WriteProfile("[ScreenSaver.Tresk]\nSpeedInterval=" + std::to_string(c.interval) +
                     "\nSpeedGroupSize=" + std::to_string(c.groupSize) + "\n");
        PatternState = PatternStateRecord{};
        PaletteState = PaletteStateRecord{};
        MakeSaver();
        const std::vector<PALETTEENTRY> built =
            DisplayTesting::PaletteEntries(PaletteState.PaletteHandle);
        AdvanceVirtualClock(c.ms);
        // 8 x 6 tiles compute 10 tile pixels per step.
        EXPECT_EQ(ScannedPixels(), c.steps * 10);
        // Every step rotated the palette by one entry (direction 2: to the next lower index).
        const int n = PaletteState.ColorCount;
        const std::vector<PALETTEENTRY> now =
            DisplayTesting::PaletteEntries(PaletteState.PaletteHandle);
        ASSERT_EQ(int(now.size()), n);
        EXPECT_EQ(now[0].peRed, built[c.steps % n].peRed);
        EXPECT_EQ(now[0].peBlue, built[c.steps % n].peBlue);
        // The palette is realised by the first tick even when no step runs.
        EXPECT_EQ(PaletteState.PaletteRealized, 1);
        DestroyWindow(SaverWindow);
        TakeQuitMessage();
    }
}

TEST_F(SaverWindowTest, TickWhileAGroupIsDrawnIsIgnored) {
    MakeSaver();
    SaverWindowState.DrawingBusy = 1;
    AdvanceVirtualClock(100);
    EXPECT_EQ(ScannedPixels(), 0);
    EXPECT_EQ(PaletteState.PaletteRealized, 0);
    SaverWindowState.DrawingBusy = 0;
    AdvanceVirtualClock(20);
    EXPECT_EQ(ScannedPixels(), 12 * 10);
    EXPECT_EQ(SaverWindowState.DrawingBusy, 0);
}

TEST_F(SaverWindowTest, SpaceBarReversesTheFlowAndNeverCloses) {
    MakeSaver();
    QWidget* widget = WidgetOf(SaverWindow);
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(PaletteState.CycleDirection, 2);
    QTest::keyClick(widget, Qt::Key_Space);
    EXPECT_FALSE(SaverClosed());
    EXPECT_EQ(PaletteState.CycleDirection, 1);
    // Held down: the first press and two repeats give three characters, three reversals.
    QTest::simulateEvent(widget, true, Qt::Key_Space, Qt::NoModifier, " ", false);
    QTest::simulateEvent(widget, true, Qt::Key_Space, Qt::NoModifier, " ", true);
    QTest::simulateEvent(widget, true, Qt::Key_Space, Qt::NoModifier, " ", true);
    QTest::simulateEvent(widget, false, Qt::Key_Space, Qt::NoModifier, " ", false);
    EXPECT_FALSE(SaverClosed());
    EXPECT_EQ(PaletteState.CycleDirection, 2);
    // The space bar's own messages are consumed, whatever else they carry.
    EXPECT_EQ(SendMessage(SaverWindow, WM_KEYDOWN, VK_SPACE, 0), 0);
    EXPECT_EQ(SendMessage(SaverWindow, WM_KEYUP, VK_SPACE, 0), 0);
    EXPECT_FALSE(SaverClosed());
    // The next drawing step rotates the other way: entry 1 takes entry 0's colour.
    const std::vector<PALETTEENTRY> before =
        DisplayTesting::PaletteEntries(PaletteState.PaletteHandle);
    QTest::keyClick(widget, Qt::Key_Space);
    DeliverPostedMessages();
    AdvanceVirtualClock(20);
    const std::vector<PALETTEENTRY> after =
        DisplayTesting::PaletteEntries(PaletteState.PaletteHandle);
    EXPECT_EQ(after[12].peRed, before[0].peRed);
    EXPECT_EQ(after[12].peGreen, before[0].peGreen);
}

TEST_F(SaverWindowTest, OtherKeysAndCharactersArePassedOn) {
    MakeSaver();
    SendMessage(SaverWindow, WM_CHAR, 'a', 0);
    SendMessage(SaverWindow, WM_KEYUP, 'A', 0);
    EXPECT_FALSE(SaverClosed());
    EXPECT_EQ(PaletteState.CycleDirection, 2);
    QTest::keyClick(WidgetOf(SaverWindow), Qt::Key_A);
    int code = -1;
    EXPECT_TRUE(SaverClosed(&code));
    EXPECT_EQ(code, 0);
}

TEST_F(SaverWindowTest, BackgroundEraseFillsBlack) {
    MakeSaver();
    AdvanceVirtualClock(200);
    HDC dc = GetDC(SaverWindow);
    EXPECT_EQ(SendMessage(SaverWindow, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0), 0);
    ReleaseDC(SaverWindow, dc);
    const EmulatedSurface* surface = DisplayTesting::Surface(SaverWindow);
    ASSERT_NE(surface, nullptr);
    for (uint8_t code : surface->Codes())
        ASSERT_EQ(code, BlackCode);
}

// The windowing system may expose the window only after the first ticks have drawn (a
// compositor answers late, the period is short): the background erase must not wipe
// what they drew, since the renderer never draws those pixels again.
TEST_F(SaverWindowTest, LateFirstExposureKeepsWhatTheFirstTicksDrew) {
    MakeSaver();
    SendMessage(SaverWindow, WM_TIMER, DrawingTimerId, 0);
    const EmulatedSurface* surface = DisplayTesting::Surface(SaverWindow);
    ASSERT_NE(surface, nullptr);
    auto drawn = [surface] {
        int n = 0;
        for (uint8_t code : surface->Codes())
            n += code != BlackCode ? 1 : 0;
        return n;
    };
    const int before = drawn();
    ASSERT_GT(before, 0);
    // Now the window is exposed and painted.
    QWidget* widget = WidgetOf(SaverWindow);
    ASSERT_NE(widget, nullptr);
    widget->repaint();
    QApplication::processEvents();
    EXPECT_EQ(drawn(), before);
}

TEST_F(SaverWindowTest, DisabledStopsDrawingAndResumesAtTheUsersPace) {
    WriteProfile("[ScreenSaver.Tresk]\nSpeedInterval=100\nSpeedGroupSize=1\n");
    MakeSaver();
    AdvanceVirtualClock(100);
    EXPECT_EQ(ScannedPixels(), 10);
    EnableWindow(SaverWindow, 0);
    EXPECT_EQ(SaverWindowState.DrawingTimer, 0);
    EXPECT_NE(SaverWindowState.PromptTimer, 0);
    AdvanceVirtualClock(1000);
    EXPECT_EQ(ScannedPixels(), 10);
    EnableWindow(SaverWindow, 1);
    EXPECT_EQ(SaverWindowState.PromptTimer, 0);
    EXPECT_NE(SaverWindowState.DrawingTimer, 0);
    // Not every 20 ms: the speed setting stands after a prompt.
    AdvanceVirtualClock(99);
    EXPECT_EQ(ScannedPixels(), 10);
    AdvanceVirtualClock(1);
    EXPECT_EQ(ScannedPixels(), 20);
    // The time-out was stopped with the prompt and never fires.
    AdvanceVirtualClock(20000);
    EXPECT_TRUE(IsWindow(SaverWindow));
    EXPECT_EQ(ScannedPixels(), 20 + 200 * 10);
}

TEST_F(SaverWindowTest, TimeOutWithoutAPromptDoesNothingMore) {
    MakeSaver();
    EnableWindow(SaverWindow, 0);
    AdvanceVirtualClock(15000);
    EXPECT_EQ(SaverWindowState.PromptTimer, 0);
    EXPECT_TRUE(IsWindow(SaverWindow));
    EXPECT_EQ(ScannedPixels(), 0);
}

TEST_F(SaverWindowTest, RandomisedSettingsAreWrittenAtTheEndOnly) {
    WriteProfile("; mine\n[ScreenSaver.Tresk]\nRandomized=1\nXReps=2\n");
    MakeSaver();
    const SaverSettingsRecord drawn = SaverSettings;
    EXPECT_EQ(ProfileBytes(), "; mine\n[ScreenSaver.Tresk]\nRandomized=1\nXReps=2\n");
    AdvanceVirtualClock(100);
    DestroyWindow(SaverWindow);
    const std::string after = ProfileBytes();
    EXPECT_NE(after.find("XReps=" + std::to_string(uint16_t(drawn.XReps)) + "\n"),
              std::string::npos);
    EXPECT_NE(after.find("YReps=" + std::to_string(uint16_t(drawn.YReps)) + "\n"),
              std::string::npos);
    EXPECT_NE(after.find("Version=0"), std::string::npos);
    EXPECT_EQ(after.rfind("; mine\n", 0), 0u);
}

TEST_F(SaverWindowTest, SettingsAreLeftAloneWhenNotRandomised) {
    const std::string profile = "[ScreenSaver.Tresk]\nXReps=4\r\nSwirliness=2.5\n[Other]\nx=1\n";
    WriteProfile(profile);
    MakeSaver();
    AdvanceVirtualClock(500);
    DestroyWindow(SaverWindow);
    EXPECT_EQ(ProfileBytes(), profile);

    std::filesystem::remove(profile_);
    MakeSaver();
    DestroyWindow(SaverWindow);
    EXPECT_FALSE(Exists(profile_));
}

TEST_F(SaverWindowTest, DisplayWithoutPaletteShowsTheNoticeOnce) {
    DisplayTesting::SetPaletteSize(0);
    MakeSaver();
    EXPECT_EQ(PaletteState.PaletteHandle, nullptr);
    AdvanceVirtualClock(500);
    const EmulatedSurface* surface = DisplayTesting::Surface(SaverWindow);
    ASSERT_NE(surface, nullptr);
    ASSERT_EQ(surface->Texts().size(), 1u);
    EXPECT_EQ(surface->Texts()[0].text, "Plimora only works in 256 color paletted display modes.");
    // Nothing else was drawn: only the notice's white on black.
    for (uint8_t code : surface->Codes())
        ASSERT_TRUE(code >= FirstFixedCode);
    SendMessage(SaverWindow, WM_KEYDOWN, 'Q', 0);
    EXPECT_TRUE(SaverClosed());
}

// A new size (the host window of module mode resized): the surface is black at the new
// size, the tile is laid out for it and drawn again from its first pixel until every
// tile of the new size is covered; the palette and the settings stay.
TEST_F(SaverWindowTest, NewSizeLaysTheTileOutAgainAndDrawsItAnew) {
    MakeSaver(640, 480);
    AdvanceVirtualClock(3000);
    ASSERT_EQ(PatternState.ScanY, PatternState.TileHeight); // the first tile is complete
    const HPALETTE palette = PaletteState.PaletteHandle;
    const int16_t direction = PaletteState.CycleDirection;

    ResizeSurfaceWindow(SaverWindow, 320, 200);
    const EmulatedSurface* surface = DisplayTesting::Surface(SaverWindow);
    ASSERT_NE(surface, nullptr);
    ASSERT_EQ(surface->Width(), 320);
    ASSERT_EQ(surface->Height(), 200);
    for (uint8_t code : surface->Codes())
        ASSERT_EQ(code, BlackCode);
    EXPECT_EQ(PatternState.ClientWidth, 320);
    EXPECT_EQ(PatternState.ClientHeight, 200);
    EXPECT_EQ(PatternState.HalfWidth, 320 / 16);  // 8 tiles across
    EXPECT_EQ(PatternState.HalfHeight, 200 / 12); // 6 down
    EXPECT_EQ(ScannedPixels(), 0);
    EXPECT_EQ(PaletteState.PaletteHandle, palette);
    EXPECT_EQ(PaletteState.CycleDirection, direction);
    EXPECT_EQ(SaverSettings.XReps, 8);
    EXPECT_EQ(SaverSettings.YReps, 6);

    AdvanceVirtualClock(1000);
    ASSERT_EQ(PatternState.ScanY, PatternState.TileHeight);
    // Every pixel of the new size is drawn: all but the tiles' centres and completion
    // marks (the copies of the tile reach past the last whole tile, to the edges).
    int black = 0;
    for (uint8_t code : surface->Codes())
        black += code == BlackCode ? 1 : 0;
    EXPECT_LE(black, 2 * 8 * 7) << black;
    // The same size again changes nothing.
    ResizeSurfaceWindow(SaverWindow, 320, 200);
    EXPECT_EQ(PatternState.ScanY, PatternState.TileHeight);
}

TEST_F(SaverWindowTest, ZeroTileCountsDoNotStopCreation) {
    WriteProfile("[ScreenSaver.Tresk]\nXReps=0\nYReps=-3\n");
    MakeSaver();
    ASSERT_TRUE(IsWindow(SaverWindow));
    AdvanceVirtualClock(200);
    EXPECT_EQ(ScannedPixels(), 0);
    SendMessage(SaverWindow, WM_LBUTTONDOWN, 0, 0);
    EXPECT_TRUE(SaverClosed());
}

} // namespace
