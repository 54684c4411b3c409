// Windows and messages on the Qt driver: the window manager's close, titles, registered
// messages. (Posting, sending and the loop are the queue's own, and the order of creation,
// destruction and enabling the window manager's, tested without Qt in tests/platform.)

#include "tests/platform_qt/platform_fixture.h"

#include "platform/clock_testing.h"
#include "platform/core/emulated_display.h"
#include "platform/core/window_record.h"
#include "platform/message_loop.h"
#include "platform/timer.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QWidget>

namespace {

using MessagesTest = PlatformTest;

TEST_F(MessagesTest, DestroyedWindowIsStaleAndItsTimersStop) {
    HWND window = MakeWindow();
    SetTimer(window, 5, 10, nullptr);
    TheRecorder().Clear();
    EXPECT_TRUE(DestroyWindow(window));
    EXPECT_EQ(TheRecorder().Numbers({WM_DESTROY}), std::vector<UINT>{WM_DESTROY});
    EXPECT_FALSE(IsWindow(window));
    EXPECT_FALSE(PostMessage(window, WM_USER, 0, 0));
    EXPECT_EQ(SendMessage(window, WM_USER, 0, 0), 0);
    EXPECT_FALSE(KillTimer(window, 5));
    TheRecorder().Clear();
    AdvanceVirtualClock(100);
    EXPECT_TRUE(TheRecorder().messages.empty());
}

TEST_F(MessagesTest, WindowManagerCloseArrivesAsSysCommandCloseAndCanBeRefused) {
    HWND window = MakeWindow();
    TheRecorder().respond = [](HWND, UINT m, WPARAM w, LPARAM, LRESULT* answer) {
        *answer = 0;
        return m == WM_SYSCOMMAND && w == SC_CLOSE; // refused, as the saver does
    };
    TheRecorder().Clear();
    WidgetOfWindow(window)->close();
    auto commands = TheRecorder().Only(WM_SYSCOMMAND);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].wParam, SC_CLOSE);
    EXPECT_TRUE(IsWindow(window));
    EXPECT_TRUE(WidgetOfWindow(window)->isVisible());
}

TEST_F(MessagesTest, TitlesAndFindWindowTopmostFirst) {
    HWND first = MakeWindow();
    HWND second = MakeWindow();
    SetWindowText(first, "Tresk");
    EXPECT_EQ(FindWindow(nullptr, "Tresk"), first);
    SetWindowText(second, "Tresk");
    EXPECT_EQ(FindWindow(nullptr, "Tresk"), second);  // the newer one is above
    EXPECT_EQ(FindWindow(nullptr, "tresk"), nullptr); // titles compare exactly
    EXPECT_EQ(FindWindow("plimoratest", "Tresk"), second);
    char buffer[4];
    EXPECT_EQ(GetWindowText(first, buffer, sizeof buffer), 3);
    EXPECT_STREQ(buffer, "Tre");
    DestroyWindow(second);
    EXPECT_EQ(FindWindow(nullptr, "Tresk"), first);
    EXPECT_EQ(FindWindow(nullptr, ""), nullptr);
}

TEST_F(MessagesTest, RegisteredMessagesAreSharedByName) {
    UINT help = RegisterWindowMessage("ScreenSaver.Tresk");
    EXPECT_GE(help, 0xC000);
    EXPECT_EQ(RegisterWindowMessage("screensaver.TRESK"), help);
    EXPECT_NE(RegisterWindowMessage("Another"), help);
    EXPECT_EQ(RegisterWindowMessage(""), 0);
}

TEST_F(MessagesTest, FullScreenTopMostWindowCoversTheScreenWithASurfaceOfItsSize) {
    HWND window = MakeFullScreenWindow();
    ASSERT_NE(window, nullptr);
    WindowRecord* record = FindWindowRecord(window);
    ASSERT_TRUE(record->surface);
    EXPECT_EQ(record->surface->Width(), GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(record->surface->Height(), GetSystemMetrics(SM_CYSCREEN));
    QWidget* widget = WidgetOfWindow(window);
    EXPECT_TRUE(widget->isVisible());
    EXPECT_TRUE(widget->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(widget->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(widget->cursor().shape(), Qt::BlankCursor); // its class has no cursor
    RECT r;
    GetWindowRect(window, &r);
    EXPECT_EQ(r.right - r.left, GetSystemMetrics(SM_CXSCREEN));
}

// The window manager's order of creation, destruction and enabling is tested without Qt
// (tests/platform/window_manager_rules_test.cpp); here, what the driver makes of it.
TEST_F(MessagesTest, ADisabledWindowKeepsItsLook) {
    HWND window = MakeWindow();
    EnableWindow(window, 0);
    EXPECT_FALSE(IsWindowEnabled(window));
    EXPECT_TRUE(WidgetOfWindow(window)->isEnabled()); // its input is refused instead
    EnableWindow(window, 1);
    EXPECT_TRUE(WidgetOfWindow(window)->isEnabled());
}

} // namespace
