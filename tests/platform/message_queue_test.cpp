// The message queue, the timers and the modal loops on window records alone, with no
// windowing system: the virtual clock for the order of things, the real one where what
// matters is how the queue waits.

#include "platform/core/input_routing.h"
#include "platform/core/loop_driver.h"
#include "platform/core/message_queue.h"
#include "platform/core/window_record.h"

#include "platform/clock_testing.h"
#include "platform/hook.h"
#include "platform/message_loop.h"
#include "platform/messages.h"
#include "platform/timer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace {

struct Received {
    HWND window;
    UINT message;
    WPARAM wParam;
    DWORD time; // the clock when the procedure got it
};

// What reached the windows' procedure, and what the test makes it do.
std::vector<Received> received;
std::function<void(HWND, UINT, WPARAM)> respond;

LRESULT Recording(HWND window, UINT message, WPARAM wParam, LPARAM) {
    received.push_back({window, message, wParam, GetCurrentTime()});
    // A copy: the response may replace itself.
    if (auto response = respond) {
        response(window, message, wParam);
    }
    return LRESULT(message);
}

std::vector<UINT> Numbers() {
    std::vector<UINT> numbers;
    for (const Received& r : received) {
        numbers.push_back(r.message);
    }
    return numbers;
}

// (identifier, time of the tick from `start`) of every WM_TIMER received.
std::vector<std::pair<WPARAM, DWORD>> Ticks(DWORD start) {
    std::vector<std::pair<WPARAM, DWORD>> ticks;
    for (const Received& r : received) {
        if (r.message == WM_TIMER) {
            ticks.emplace_back(r.wParam, r.time - start);
        }
    }
    return ticks;
}

// What the modal loop offers the message-filter hook, and which messages it takes.
std::vector<std::pair<int, UINT>> filtered;
UINT takenByHook = 0;
LRESULT Filter(int code, WPARAM, LPARAM lParam) {
    const MSG* m = reinterpret_cast<const MSG*>(lParam);
    filtered.emplace_back(code, m->message);
    return m->message == takenByHook ? 1 : 0;
}

class MessageQueueTest : public ::testing::Test {
  protected:
    void SetUp() override {
        UseVirtualClock(true);
        received.clear();
        respond = nullptr;
        filtered.clear();
        takenByHook = 0;
    }
    void TearDown() override {
        respond = nullptr;
        UnhookWindowsHook(WH_MSGFILTER, &Filter);
        for (HWND window : windows) {
            StopTimersOf(window);
            if (FindWindowRecord(window) != nullptr) {
                DestroyWindowRecord(window);
            }
        }
        // Whatever the test left queued (its quit message too) does not reach the next one.
        MSG m;
        while (TakeMessage(&m)) {
        }
        InstallLoopDriver({});
        SetKeyboardFocus(nullptr);
        SetActiveTopLevel(nullptr);
        UseVirtualClock(true);
    }
    HWND MakeWindow(HWND parent = nullptr) {
        WindowRecord& record = NewWindowRecord();
        record.procedure = &Recording;
        record.parent = parent;
        windows.push_back(record.handle);
        return record.handle;
    }
    // Takes, translates and dispatches as a program's loop does, until the quit message;
    // answers its exit value.
    static int RunLoop() {
        MSG m;
        while (GetMessage(&m, nullptr, 0, 0)) {
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
        EXPECT_EQ(m.message, WM_QUIT);
        return int(m.wParam);
    }

    std::vector<HWND> windows;
};

TEST_F(MessageQueueTest, SentMessagesArriveAtOncePostedOnesInOrderThroughTheLoop) {
    HWND window = MakeWindow();
    EXPECT_TRUE(PostMessage(window, WM_USER + 1, 11, 12));
    EXPECT_TRUE(PostMessage(nullptr, WM_USER + 2, 0, 0)); // for the program: goes nowhere
    EXPECT_TRUE(PostMessage(window, WM_USER + 3, 31, 32));
    EXPECT_EQ(SendMessage(window, WM_USER + 4, 41, 42), LRESULT(WM_USER + 4));
    EXPECT_EQ(Numbers(), std::vector<UINT>{WM_USER + 4});

    EXPECT_EQ(DeliverPostedMessages(), 3);
    EXPECT_EQ(Numbers(), (std::vector<UINT>{WM_USER + 4, WM_USER + 1, WM_USER + 3}));
    EXPECT_EQ(received[1].wParam, 11u);

    DestroyWindowRecord(window);
    EXPECT_FALSE(PostMessage(window, WM_USER, 0, 0));
    EXPECT_EQ(SendMessage(window, WM_USER, 0, 0), 0);
}

TEST_F(MessageQueueTest, TheQuitMessageComesAfterThePostedMessagesAndBeforeTimerTicks) {
    HWND window = MakeWindow();
    SetTimer(window, 1, 10, nullptr);
    QueueTimerTick(window, 1);
    PostMessage(window, WM_USER + 1, 0, 0);
    PostQuitMessage(7);
    PostMessage(window, WM_USER + 2, 0, 0);
    int code = -1;
    EXPECT_TRUE(QuitMessagePending(&code));
    EXPECT_EQ(code, 7);
    // Running the queue leaves the quit message for the loop.
    EXPECT_EQ(DeliverPostedMessages(), 2);
    EXPECT_TRUE(QuitMessagePending(nullptr));
    EXPECT_EQ(RunLoop(), 7);
    EXPECT_EQ(Numbers(), (std::vector<UINT>{WM_USER + 1, WM_USER + 2}));
    EXPECT_FALSE(QuitMessagePending(nullptr));
    // The tick still waits, after the quit message.
    MSG m;
    ASSERT_TRUE(TakeMessage(&m));
    EXPECT_EQ(m.message, WM_TIMER);
}

TEST_F(MessageQueueTest, AKeysCharactersFollowItAheadOfWhatWasQueuedAfterIt) {
    HWND window = MakeWindow();
    PostInput(window, WM_KEYDOWN, 'A', 0, "ab");
    PostMessage(window, WM_USER, 0, 0);
    PostInput(window, WM_SYSKEYDOWN, 'X', 0, "x");
    PostInput(window, WM_KEYUP, 'X', 0);
    PostQuitMessage(0);
    RunLoop();
    EXPECT_EQ(Numbers(), (std::vector<UINT>{WM_KEYDOWN, WM_CHAR, WM_CHAR, WM_USER, WM_SYSKEYDOWN,
                                            WM_SYSCHAR, WM_KEYUP}));
    EXPECT_EQ(received[1].wParam, WPARAM('a'));
    EXPECT_EQ(received[2].wParam, WPARAM('b'));

    // Only the key press last taken gives characters, and only once.
    PostInput(window, WM_KEYDOWN, 'C', 0, "c");
    MSG key;
    ASSERT_TRUE(TakeMessage(&key));
    MSG other = key;
    other.wParam = 'D';
    EXPECT_FALSE(TranslateMessage(&other));
    EXPECT_TRUE(TranslateMessage(&key));
    EXPECT_FALSE(TranslateMessage(&key));
    EXPECT_FALSE(TranslateMessage(nullptr));
}

TEST_F(MessageQueueTest, InputGoesWhereTheFocusIsWhenItIsTaken) {
    HWND saver = MakeWindow();
    HWND prompt = MakeWindow();
    HWND field = MakeWindow(prompt);
    PostInput(saver, WM_KEYDOWN, 'A', 0, "a");
    PostInput(saver, WM_MOUSEMOVE, 0, 0);
    // The prompt opens before the key is taken: the key and its character are the field's.
    SetKeyboardFocus(field);
    FindWindowRecord(saver)->enabled = false;
    PostQuitMessage(0);
    RunLoop();
    ASSERT_EQ(received.size(), 2u); // the disabled saver's pointer move is dropped
    EXPECT_EQ(received[0].window, field);
    EXPECT_EQ(received[0].message, WM_KEYDOWN);
    EXPECT_EQ(received[1].window, field);
    EXPECT_EQ(received[1].message, WM_CHAR);
}

// At most one tick of a timer waits; stopping or restarting the timer drops it.
TEST_F(MessageQueueTest, AWaitingTickIsOnePerTimerAndGoesWithItsTimer) {
    struct Case {
        const char* name;
        std::function<void(HWND)> meanwhile; // after timers 1 and 2 have each queued twice
        std::vector<WPARAM> ticks;
    };
    const Case cases[] = {
        {"one tick of each", [](HWND) {}, {1, 2}},
        {"KillTimer drops it", [](HWND w) { EXPECT_TRUE(KillTimer(w, 1)); }, {2}},
        {"restarting drops it", [](HWND w) { SetTimer(w, 2, 10, nullptr); }, {1}},
        {"the window's going drops all", [](HWND w) { StopTimersOf(w); }, {}},
        {"a stale identifier drops nothing", [](HWND w) { EXPECT_FALSE(KillTimer(w, 3)); }, {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        received.clear();
        HWND window = MakeWindow();
        SetTimer(window, 1, 10, nullptr);
        SetTimer(window, 2, 10, nullptr);
        for (int i = 0; i < 2; ++i) {
            QueueTimerTick(window, 1);
            QueueTimerTick(window, 2);
        }
        c.meanwhile(window);
        DeliverPostedMessages();
        std::vector<WPARAM> ticks;
        for (const Received& r : received) {
            ticks.push_back(r.wParam);
        }
        EXPECT_EQ(ticks, c.ticks);
    }
}

TEST_F(MessageQueueTest, TicksOfSeveralTimersArriveInOrderOfTime) {
    HWND window = MakeWindow();
    DWORD start = GetCurrentTime();
    EXPECT_EQ(SetTimer(window, 200, 30, nullptr), 200);
    EXPECT_EQ(SetTimer(window, 787, 50, nullptr), 787);
    EXPECT_EQ(SetTimer(window, 0, 0, nullptr), 1); // identifier 0 answers 1; period 0 is 1 ms
    EXPECT_TRUE(KillTimer(window, 0));
    EXPECT_EQ(SetTimer(nullptr, 1, 10, nullptr), 0); // no window, no timer
    EXPECT_EQ(AdvanceVirtualClock(100), 100u);
    EXPECT_EQ(Ticks(start), (std::vector<std::pair<WPARAM, DWORD>>{
                                {200, 30}, {787, 50}, {200, 60}, {200, 90}, {787, 100}}));
    EXPECT_EQ(GetCurrentTime() - start, 100u);
}

TEST_F(MessageQueueTest, SettingARunningTimerRestartsItWithTheNewPeriod) {
    HWND window = MakeWindow();
    DWORD start = GetCurrentTime();
    SetTimer(window, 200, 100, nullptr);
    AdvanceVirtualClock(60);
    SetTimer(window, 200, 100, nullptr); // due again 100 ms from now, not at 100
    AdvanceVirtualClock(60);
    EXPECT_TRUE(Ticks(start).empty());
    SetTimer(window, 200, 20, nullptr);
    AdvanceVirtualClock(50);
    EXPECT_EQ(Ticks(start), (std::vector<std::pair<WPARAM, DWORD>>{{200, 140}, {200, 160}}));
}

TEST_F(MessageQueueTest, ATickThatKillsOrSetsTimersTakesEffectForTheTicksAfterIt) {
    HWND window = MakeWindow();
    DWORD start = GetCurrentTime();
    // As the saver does when its window is disabled: the drawing timer stops and the
    // time-out starts.
    respond = [](HWND w, UINT m, WPARAM id) {
        if (m == WM_TIMER && id == 200) {
            KillTimer(w, 200);
            SetTimer(w, 787, 15000, nullptr);
        } else if (m == WM_TIMER && id == 787) {
            KillTimer(w, 787);
        }
    };
    SetTimer(window, 200, 20, nullptr);
    AdvanceVirtualClock(60000);
    EXPECT_EQ(Ticks(start), (std::vector<std::pair<WPARAM, DWORD>>{{200, 20}, {787, 15020}}));
    EXPECT_FALSE(KillTimer(window, 787));
}

TEST_F(MessageQueueTest, AdvancingStopsAtTheQuitMessage) {
    HWND window = MakeWindow();
    respond = [](HWND, UINT m, WPARAM) {
        if (m == WM_TIMER) {
            PostQuitMessage(3);
        }
    };
    SetTimer(window, 1, 10, nullptr);
    EXPECT_EQ(AdvanceVirtualClock(100), 10u);
    EXPECT_EQ(Ticks(0).size(), 1u);
    int code = -1;
    EXPECT_TRUE(QuitMessagePending(&code));
    EXPECT_EQ(code, 3);
    EXPECT_EQ(AdvanceVirtualClock(100), 0u);
}

TEST_F(MessageQueueTest, CalendarTimeFollowsTheVirtualClock) {
    SetVirtualCalendarTime(1000000);
    EXPECT_EQ(CalendarTime(), 1000000);
    AdvanceVirtualClock(2500);
    EXPECT_EQ(CalendarTime(), 1000002);
    // Back on real time, the calendar is the system's again.
    UseVirtualClock(false);
    EXPECT_GT(CalendarTime(), 1600000000);
    EXPECT_EQ(AdvanceVirtualClock(100), 0u); // nothing to advance
}

// How a modal loop ends, and what it does on the way: every message it takes is offered
// to the hook first, and one the hook takes goes no further.
TEST_F(MessageQueueTest, AModalLoopRunsUntilItsWindowEnds) {
    struct Case {
        const char* name;
        std::function<void(HWND)> end; // what the dialog does on its first message
        bool quitStays;
    };
    const Case cases[] = {
        {"ended from a timer tick",
         [](HWND dialog) {
             SetTimer(dialog, 9, 100, nullptr);
             respond = [](HWND w, UINT m, WPARAM) {
                 if (m == WM_TIMER) {
                     FindWindowRecord(w)->modalEnded = true; // as EndDialog does
                 }
             };
             AdvanceVirtualClock(500);
         },
         false},
        {"the window destroyed", [](HWND dialog) { DestroyWindowRecord(dialog); }, false},
        {"the quit message", [](HWND) { PostQuitMessage(4); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        received.clear();
        filtered.clear();
        SetWindowsHook(WH_MSGFILTER, &Filter);
        takenByHook = WM_USER + 2;
        HWND dialog = MakeWindow();
        PostMessage(dialog, WM_USER + 2, 0, 0);
        PostMessage(dialog, WM_USER + 1, 0, 0);
        HWND topWhileRunning = nullptr;
        const std::function<void(HWND)> end = c.end;
        respond = [&](HWND w, UINT m, WPARAM) {
            if (m == WM_USER + 1) {
                topWhileRunning = TopModal();
                respond = nullptr;
                end(w);
            }
        };
        RunModalLoop(dialog, MSGF_DIALOGBOX);
        EXPECT_EQ(topWhileRunning, dialog);
        EXPECT_EQ(TopModal(), nullptr);
        // The ticks reach the dialog through the clock's own delivery, not the loop's.
        EXPECT_EQ(filtered, (std::vector<std::pair<int, UINT>>{{MSGF_DIALOGBOX, WM_USER + 2},
                                                               {MSGF_DIALOGBOX, WM_USER + 1}}));
        EXPECT_EQ(Numbers()[0], WM_USER + 1);
        EXPECT_EQ(QuitMessagePending(nullptr), c.quitStays);
        MSG m;
        while (TakeMessage(&m)) {
        }
        respond = nullptr;
        UnhookWindowsHook(WH_MSGFILTER, &Filter);
    }
}

TEST_F(MessageQueueTest, WithNothingThatCouldEverArriveTheLoopsEnd) {
    // No driver and the virtual clock: nothing would ever come.
    HWND dialog = MakeWindow();
    RunModalLoop(dialog, MSGF_DIALOGBOX);
    EXPECT_EQ(TopModal(), nullptr);
    MSG m;
    EXPECT_EQ(GetMessage(&m, nullptr, 0, 0), 0);
    EXPECT_EQ(m.message, WM_QUIT);
    EXPECT_EQ(m.wParam, 0u);
}

// A driver that notes what the queue asks of it.
struct FakeDriver {
    std::vector<int> waits;                       // each wait's time-out
    std::function<void()> event;                  // what arrives while it waits
    std::vector<std::pair<HWND, int>> nativeKeys; // keys handed to native controls
    HWND nativeControl = nullptr;
    int wakes = 0;
    POINT pointer{12, 34}; // where the pointer is
    int pointerAsks = 0;   // how often the queue asked
};
FakeDriver fake;

void InstallFake() {
    fake = FakeDriver{};
    LoopDriver driver;
    driver.handleEvents = [](int timeoutMs) {
        fake.waits.push_back(timeoutMs);
        if (auto event = std::exchange(fake.event, nullptr)) {
            event();
        }
    };
    driver.wake = [] { ++fake.wakes; };
    driver.takesNativeKeys = [](HWND window) { return window == fake.nativeControl; };
    driver.deliverNativeKey = [](HWND window, const void* key) {
        fake.nativeKeys.emplace_back(window, *static_cast<const int*>(key));
    };
    driver.cursorPosition = [](POINT* p) {
        ++fake.pointerAsks;
        *p = fake.pointer;
    };
    InstallLoopDriver(driver);
}

TEST_F(MessageQueueTest, TheLoopWaitsOnTheDriverUntilTheNextRealTimer) {
    InstallFake();
    HWND window = MakeWindow();
    // On the virtual clock there is no deadline: the wait lasts until something arrives.
    SetTimer(window, 1, 5000, nullptr);
    fake.event = [window] { PostInput(window, WM_MOUSEMOVE, 0, 0); };
    MSG m;
    EXPECT_EQ(GetMessage(&m, nullptr, 0, 0), 1);
    EXPECT_EQ(m.message, WM_MOUSEMOVE);
    EXPECT_EQ(m.pt.x, 12);
    EXPECT_EQ(m.pt.y, 34);
    EXPECT_EQ(m.time, GetCurrentTime());
    EXPECT_EQ(fake.waits, std::vector<int>{-1});
    EXPECT_EQ(fake.wakes, 1);

    // On the real clock the wait ends, at the latest, when the timer falls due.
    UseVirtualClock(false);
    fake.waits.clear();
    fake.event = [window] { PostMessage(window, WM_USER, 0, 0); };
    EXPECT_EQ(GetMessage(&m, nullptr, 0, 0), 1);
    EXPECT_EQ(m.message, WM_USER);
    ASSERT_EQ(fake.waits.size(), 1u);
    EXPECT_GT(fake.waits[0], 0);
    EXPECT_LE(fake.waits[0], 5000);
}

TEST_F(MessageQueueTest, InputAsksWhereThePointerIsAndATimersTickTakesWhereItWasLast) {
    // Asking may be a round trip to the windowing system, and a tick comes many times a
    // second whatever the user does.
    InstallFake();
    HWND window = MakeWindow();
    fake.pointer = POINT{5, 6};
    PostInput(window, WM_MOUSEMOVE, 0, 0);
    MSG m;
    ASSERT_EQ(GetMessage(&m, nullptr, 0, 0), 1);
    EXPECT_EQ(m.message, WM_MOUSEMOVE);
    EXPECT_EQ(m.pt.x, 5);
    EXPECT_EQ(m.pt.y, 6);
    const int asks = fake.pointerAsks;
    EXPECT_GE(asks, 1);

    fake.pointer = POINT{7, 8};
    UseVirtualClock(false);
    SetTimer(window, 1, 1, nullptr);
    ASSERT_EQ(GetMessage(&m, nullptr, 0, 0), 1);
    EXPECT_EQ(m.message, WM_TIMER);
    EXPECT_EQ(m.pt.x, 5);
    EXPECT_EQ(m.pt.y, 6);
    EXPECT_EQ(fake.pointerAsks, asks);

    // What the program posts asks anew.
    PostMessage(window, WM_USER, 0, 0);
    ASSERT_EQ(GetMessage(&m, nullptr, 0, 0), 1);
    EXPECT_EQ(m.message, WM_USER);
    EXPECT_EQ(m.pt.x, 7);
    EXPECT_EQ(m.pt.y, 8);
    KillTimer(window, 1);
}

TEST_F(MessageQueueTest, AKeyForANativeControlIsHandedOverOnceWithItsEvent) {
    InstallFake();
    HWND dialog = MakeWindow();
    HWND field = MakeWindow(dialog);
    fake.nativeControl = field;
    SetKeyboardFocus(field);
    SetWindowsHook(WH_MSGFILTER, &Filter);
    PostInput(dialog, WM_KEYDOWN, 'A', 0, "a", std::make_shared<const int>(65));
    PostMessage(dialog, WM_USER, 0, 0);
    respond = [](HWND w, UINT m, WPARAM) {
        if (m == WM_USER) {
            FindWindowRecord(w)->modalEnded = true;
        }
    };
    RunModalLoop(dialog, MSGF_DIALOGBOX);
    // The control took the key and its character as its own event; the hook met only
    // the posted message (the driver offers it the native key as that is delivered).
    EXPECT_EQ(fake.nativeKeys, (std::vector<std::pair<HWND, int>>{{field, 65}}));
    EXPECT_EQ(filtered, (std::vector<std::pair<int, UINT>>{{MSGF_DIALOGBOX, WM_USER}}));
    EXPECT_EQ(Numbers(), std::vector<UINT>{WM_USER});

    // Dispatched again, the key is a key message to the control's procedure.
    PostInput(dialog, WM_KEYDOWN, 'B', 0, "", std::make_shared<const int>(66));
    MSG key;
    ASSERT_TRUE(TakeMessage(&key));
    DispatchMessage(&key);
    DispatchMessage(&key);
    EXPECT_EQ(fake.nativeKeys.size(), 2u);
    EXPECT_EQ(Numbers(), (std::vector<UINT>{WM_USER, WM_KEYDOWN}));
}

// On the real clock with no driver, the queue sleeps until a timer falls due, and a
// program that was busy for several periods gets one tick, not a pile of them.
TEST_F(MessageQueueTest, RealTimersTickWithoutADriverAndDoNotPileUp) {
    UseVirtualClock(false);
    HWND window = MakeWindow();
    SetTimer(window, 3, 5, nullptr);
    const auto start = std::chrono::steady_clock::now();
    MSG m;
    for (int ticks = 0; ticks < 3;) {
        ASSERT_EQ(GetMessage(&m, nullptr, 0, 0), 1);
        ticks += m.message == WM_TIMER && m.wParam == 3 ? 1 : 0;
    }
    // Three periods, less the part of a millisecond that the clock does not count.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(12));

    // Busy for five periods: one tick, and the next a whole period later, not at once.
    received.clear();
    SetTimer(window, 3, 20, nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    DeliverPostedMessages();
    EXPECT_EQ(Ticks(0).size(), 1u);
    DeliverPostedMessages();
    EXPECT_EQ(Ticks(0).size(), 1u);
}

} // namespace
