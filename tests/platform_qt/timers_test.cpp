// Timers on real time through Qt's event loop: the loop waits on Qt's events no longer
// than until the next timer falls due. (The timers' rules on the virtual clock are the
// queue's own, tested without Qt in tests/platform.)

#include "tests/platform_qt/platform_fixture.h"

#include "platform/clock_testing.h"
#include "platform/message_loop.h"
#include "platform/timer.h"

namespace {

using TimersTest = PlatformTest;

TEST_F(TimersTest, RealTimersTickThroughTheMessageLoop) {
    UseVirtualClock(false);
    HWND window = MakeWindow();
    SetTimer(window, 3, 5, nullptr);
    MSG m;
    int ticks = 0;
    while (ticks < 3 && GetMessage(&m, nullptr, 0, 0)) {
        ticks += m.message == WM_TIMER && m.wParam == 3 ? 1 : 0;
        DispatchMessage(&m);
    }
    EXPECT_EQ(ticks, 3);
    KillTimer(window, 3);
    UseVirtualClock(true);
}

} // namespace
