// The saver and its dialogs on a desktop of two screens (the offscreen platform, set up by
// two_screens.json): the primary screen of 1024x768 at Qt's 800,0, and a screen of
// 800x600 left of it at 0,100. Screen coordinates put the primary screen's corner at
// 0,0, so the desktop spans -800..1024 across and 0..768 down.

#include "tests/support/saver_fixture.h"

#include "platform/cursor.h"
#include "platform/gdi.h"
#include "platform/messages.h"
#include "platform/window_testing.h"
#include "shell/password.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <cstdlib>

namespace {

// Before the application starts, which the test environment does as the tests begin.
const bool kTwoScreens = [] {
    return setenv("QT_QPA_PLATFORM", "offscreen:configfile=" TWO_SCREENS_CONFIG, 1) == 0;
}();

class DesktopTest : public SaverFixture {
  protected:
    void SetUp() override {
        SaverFixture::SetUp();
        ASSERT_TRUE(kTwoScreens);
        ASSERT_EQ(QGuiApplication::screens().size(), 2);
        // The platform takes the first screen as the primary one: first in the file, and
        // first by name, the order in which some versions of it list them.
        ASSERT_EQ(QGuiApplication::primaryScreen()->name(), QString("1-primary"));
    }
};

TEST_F(DesktopTest, MetricsGiveThePrimaryScreenAndTheWholeDesktop) {
    struct Row {
        int index, value;
    };
    constexpr Row kRows[] = {
        {SM_CXSCREEN, 1024},    {SM_CYSCREEN, 768},         {SM_XVIRTUALSCREEN, -800},
        {SM_YVIRTUALSCREEN, 0}, {SM_CXVIRTUALSCREEN, 1824}, {SM_CYVIRTUALSCREEN, 768},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.index);
        EXPECT_EQ(GetSystemMetrics(row.index), row.value);
    }
}

TEST_F(DesktopTest, SaverWindowCoversEveryScreenAndTilesAcrossAllOfThem) {
    ASSERT_EQ(CreateSaverWindow(nullptr, nullptr), 1);
    RECT r;
    GetWindowRect(SaverWindow, &r);
    EXPECT_EQ(r.left, -800);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, 1024);
    EXPECT_EQ(r.bottom, 768);
    GetClientRect(SaverWindow, &r);
    EXPECT_EQ(r.right, 1824);
    EXPECT_EQ(r.bottom, 768);
    EXPECT_EQ(PatternState.ClientWidth, 1824);
    EXPECT_EQ(PatternState.ClientHeight, 768);
    // Shown at the desktop's rectangle, not full-screen on one screen of it.
    QWidget* widget = WidgetOf(SaverWindow);
    ASSERT_NE(widget, nullptr);
    EXPECT_TRUE(widget->isVisible());
    EXPECT_FALSE(widget->isFullScreen());
    EXPECT_EQ(widget->geometry(), QRect(0, 0, 1824, 768));
    EXPECT_TRUE(widget->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(widget->windowFlags().testFlag(Qt::FramelessWindowHint));
}

TEST_F(DesktopTest, CursorIsPlacedInScreenCoordinatesAndHeldWithinTheDesktop) {
    struct Row {
        int x, y;             // asked for
        QPoint global;        // where Qt puts the pointer
        int16_t readX, readY; // what GetCursorPos reads back
    };
    const Row kRows[] = {
        {-700, 150, QPoint(100, 150), -700, 150},  // on the left screen
        {1023, 767, QPoint(1823, 767), 1023, 767}, // the primary's last pixel
        {-5000, -5000, QPoint(0, 0), -800, 0},     // held at the desktop's corners
        {5000, 5000, QPoint(1823, 767), 1023, 767},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(testing::Message() << row.x << "," << row.y);
        SetCursorPos(row.x, row.y);
        EXPECT_EQ(QCursor::pos(), row.global);
        POINT p;
        GetCursorPos(&p);
        EXPECT_EQ(p.x, row.readX);
        EXPECT_EQ(p.y, row.readY);
    }
}

TEST_F(DesktopTest, PromptIsCentredOnThePrimaryScreen) {
    WriteProfile("[ScreenSaver.Tresk]\nPWProtected=1\n");
    LoadShellStrings();
    StorePassword("Secret");
    ASSERT_EQ(CreateSaverWindow(nullptr, nullptr), 1);
    bool shown = false;
    WhenWindowAppears("Tresk", [&](HWND dialog) {
        shown = true;
        const QPoint centre = WidgetOf(dialog)->frameGeometry().center();
        const QPoint primaryCentre = QGuiApplication::primaryScreen()->geometry().center();
        EXPECT_LE((centre - primaryCentre).manhattanLength(), 2)
            << "centred at " << centre.x() << "," << centre.y();
        SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    SendMessage(SaverWindow, WM_KEYDOWN, 'K', 0);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(IsWindow(SaverWindow)); // cancelled: the saver goes on
}

TEST_F(DesktopTest, DialogWithoutOwnerIsPlacedFromThePrimaryScreensCorner) {
    bool shown = false;
    WhenWindowAppears("Plimora", [&](HWND dialog) {
        shown = true;
        const QRect frame = WidgetOf(dialog)->frameGeometry();
        EXPECT_TRUE(QGuiApplication::primaryScreen()->geometry().contains(frame))
            << "at " << frame.x() << "," << frame.y();
        SendMessage(dialog, WM_CLOSE, 0, 0);
    });
    RunConfiguration(nullptr, 0);
    EXPECT_TRUE(shown);
}

} // namespace
