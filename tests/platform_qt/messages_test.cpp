// Windows and messages: creation, destruction, default processing, titles and
// registered messages. (Posting, sending and the loop are the queue's own, tested
// without Qt in tests/platform.)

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

TEST_F(MessagesTest, CreationSendsCreateBeforeReturningAndRefusalLeavesNoWindow) {
    HWND window = MakeWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_FALSE(TheRecorder().messages.empty());
    EXPECT_EQ(TheRecorder().messages.front().message, WM_CREATE);
    EXPECT_EQ(TheRecorder().messages.front().window, window);

    TheRecorder().respond = [](HWND, UINT m, WPARAM, LPARAM, LRESULT* answer) {
        *answer = -1;
        return m == WM_CREATE;
    };
    TheRecorder().Clear();
    EXPECT_EQ(MakeWindow(), nullptr);
    EXPECT_EQ(TheRecorder().Numbers({WM_CREATE, WM_DESTROY}),
              (std::vector<UINT>{WM_CREATE, WM_DESTROY}));
}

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

TEST_F(MessagesTest, DefaultProcessingOfCloseDestroysAndOfSysCommandCloseCloses) {
    HWND window = MakeWindow();
    SendMessage(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(TheRecorder().Numbers({WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY}),
              (std::vector<UINT>{WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY}));
    EXPECT_FALSE(IsWindow(window));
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

TEST_F(MessagesTest, EnablingSendsEnableOnChangeOnly) {
    HWND window = MakeWindow();
    TheRecorder().Clear();
    EXPECT_FALSE(EnableWindow(window, 0)); // was enabled
    EXPECT_FALSE(IsWindowEnabled(window));
    EXPECT_TRUE(EnableWindow(window, 0)); // already disabled: no message
    EXPECT_FALSE(EnableWindow(window, 1) == 0);
    auto enables = TheRecorder().Only(WM_ENABLE);
    ASSERT_EQ(enables.size(), 2u);
    EXPECT_EQ(enables[0].wParam, 0u);
    EXPECT_EQ(enables[1].wParam, 1u);
    EXPECT_TRUE(WidgetOfWindow(window)->isEnabled());
}

} // namespace
