// Timers by window and identifier, on the virtual clock and on real time.

#include "tests/platform_qt/platform_fixture.h"

#include "platform/clock_testing.h"
#include "platform/message_loop.h"
#include "platform/timer.h"

#include <utility>

namespace {

using TimersTest = PlatformTest;

// (identifier, virtual time of the tick relative to the start)
std::vector<std::pair<WPARAM, DWORD>> Ticks(DWORD start) {
    std::vector<std::pair<WPARAM, DWORD>> ticks;
    for (const Received& r : TheRecorder().Only(WM_TIMER)) {
        ticks.emplace_back(r.wParam, r.time - start);
    }
    return ticks;
}

TEST_F(TimersTest, TicksOfSeveralTimersArriveInOrderOfTime) {
    HWND window = MakeWindow();
    DWORD start = GetCurrentTime();
    EXPECT_EQ(SetTimer(window, 200, 30, nullptr), 200);
    EXPECT_EQ(SetTimer(window, 787, 50, nullptr), 787);
    TheRecorder().Clear();
    EXPECT_EQ(AdvanceVirtualClock(100), 100u);
    EXPECT_EQ(Ticks(start), (std::vector<std::pair<WPARAM, DWORD>>{
                                {200, 30}, {787, 50}, {200, 60}, {200, 90}, {787, 100}}));
    EXPECT_EQ(GetCurrentTime() - start, 100u);
}

TEST_F(TimersTest, SettingARunningTimerRestartsItWithTheNewPeriod) {
    HWND window = MakeWindow();
    DWORD start = GetCurrentTime();
    SetTimer(window, 200, 100, nullptr);
    AdvanceVirtualClock(60);
    SetTimer(window, 200, 100, nullptr); // due again 100 ms from now, not at 100
    AdvanceVirtualClock(60);
    EXPECT_TRUE(TheRecorder().Only(WM_TIMER).empty());
    SetTimer(window, 200, 20, nullptr);
    AdvanceVirtualClock(50);
    EXPECT_EQ(Ticks(start), (std::vector<std::pair<WPARAM, DWORD>>{{200, 140}, {200, 160}}));
}

TEST_F(TimersTest, ATickThatKillsOrSetsTimersTakesEffectForTheTicksAfterIt) {
    HWND window = MakeWindow();
    DWORD start = GetCurrentTime();
    // As the saver does when its window is disabled: the drawing timer stops and the
    // time-out starts.
    TheRecorder().respond = [](HWND w, UINT m, WPARAM id, LPARAM, LRESULT* answer) {
        if (m == WM_TIMER && id == 200) {
            KillTimer(w, 200);
            SetTimer(w, 787, 15000, nullptr);
        } else if (m == WM_TIMER && id == 787) {
            KillTimer(w, 787);
        }
        *answer = 0;
        return m == WM_TIMER;
    };
    SetTimer(window, 200, 20, nullptr);
    AdvanceVirtualClock(60000);
    EXPECT_EQ(Ticks(start), (std::vector<std::pair<WPARAM, DWORD>>{{200, 20}, {787, 15020}}));
    EXPECT_FALSE(KillTimer(window, 787));
}

TEST_F(TimersTest, KillTimerStopsAndDropsAWaitingTick) {
    HWND window = MakeWindow();
    SetTimer(window, 1, 10, nullptr);
    EXPECT_TRUE(KillTimer(window, 1));
    AdvanceVirtualClock(100);
    EXPECT_TRUE(TheRecorder().Only(WM_TIMER).empty());
    EXPECT_EQ(SetTimer(nullptr, 1, 10, nullptr), 0); // no window, no timer
}

TEST_F(TimersTest, AdvancingStopsAtTheQuitMessage) {
    HWND window = MakeWindow();
    TheRecorder().respond = [](HWND, UINT m, WPARAM, LPARAM, LRESULT*) {
        if (m == WM_TIMER) {
            PostQuitMessage(0);
        }
        return false;
    };
    SetTimer(window, 1, 10, nullptr);
    EXPECT_EQ(AdvanceVirtualClock(100), 10u);
    EXPECT_EQ(TheRecorder().Only(WM_TIMER).size(), 1u);
    int code = -1;
    EXPECT_TRUE(QuitMessagePending(&code));
    EXPECT_EQ(code, 0);
}

TEST_F(TimersTest, CalendarTimeFollowsTheVirtualClock) {
    SetVirtualCalendarTime(1000000);
    EXPECT_EQ(CalendarTime(), 1000000);
    AdvanceVirtualClock(2500);
    EXPECT_EQ(CalendarTime(), 1000002);
}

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
