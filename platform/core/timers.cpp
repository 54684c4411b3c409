// Timers by window and identifier, and the clock, real or virtual. On the real clock a
// timer falls due as the queue waits (core/clock.h); on the virtual clock only as the
// clock is advanced.

#include "platform/timer.h"

#include "platform/clock_testing.h"
#include "platform/core/clock.h"
#include "platform/core/message_queue.h"
#include "platform/core/window_record.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <list>
#include <vector>

namespace {

struct Timer {
    HWND window;
    UINT id;
    UINT period;
    uint64_t serial; // order of setting, which breaks ties between due ticks
    uint64_t due;    // milliseconds of the clock of the next tick
};

struct Clock {
    std::list<Timer> timers;
    uint64_t serial = 0;
    bool isVirtual = false;
    uint64_t virtualNow = 0; // milliseconds
    int64_t realOffset = 0;  // added to the elapsed time so the clock never jumps back
    bool calendarSet = false;
    int64_t calendarBase = 0; // seconds at calendarBaseMs
    uint64_t calendarBaseMs = 0;
};

Clock& TheClock() {
    static Clock clock;
    return clock;
}

// Milliseconds of the monotonic clock since the program first asked.
int64_t Elapsed() {
    static const auto start = std::chrono::steady_clock::now();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 start)
        .count();
}

uint64_t NowMs() {
    Clock& clock = TheClock();
    return clock.isVirtual ? clock.virtualNow : uint64_t(Elapsed() + clock.realOffset);
}

Timer* Find(HWND window, UINT id) {
    for (Timer& timer : TheClock().timers) {
        if (timer.window == window && timer.id == id) {
            return &timer;
        }
    }
    return nullptr;
}

// Whether `a` ticks before `b`: the earlier time, and at the same time the one set first.
bool TicksBefore(const Timer& a, const Timer& b) {
    return a.due < b.due || (a.due == b.due && a.serial < b.serial);
}

} // namespace

UINT SetTimer(HWND window, UINT id, UINT periodMs, TIMERPROC) {
    if (FindWindowRecord(window) == nullptr) {
        return 0;
    }
    Clock& clock = TheClock();
    Timer* timer = Find(window, id);
    if (timer == nullptr) {
        clock.timers.push_back(Timer{window, id, 0, 0, 0});
        timer = &clock.timers.back();
    }
    // Restarting: the new period counts from now, and a tick of the old one that is still
    // waiting is dropped.
    DropTimerTicks(window, id);
    timer->period = std::max<UINT>(periodMs, 1);
    timer->serial = ++clock.serial;
    timer->due = NowMs() + timer->period;
    return id != 0 ? id : 1;
}

BOOL KillTimer(HWND window, UINT id) {
    auto& timers = TheClock().timers;
    auto it = std::find_if(timers.begin(), timers.end(),
                           [&](const Timer& t) { return t.window == window && t.id == id; });
    if (it == timers.end()) {
        return 0;
    }
    timers.erase(it);
    DropTimerTicks(window, id);
    return 1;
}

void StopTimersOf(HWND window) {
    auto& timers = TheClock().timers;
    for (auto it = timers.begin(); it != timers.end();) {
        if (it->window == window) {
            DropTimerTicks(window, it->id);
            it = timers.erase(it);
        } else {
            ++it;
        }
    }
}

void QueueDueTimerTicks() {
    Clock& clock = TheClock();
    if (clock.isVirtual) {
        return;
    }
    const uint64_t now = NowMs();
    std::vector<Timer*> due;
    for (Timer& timer : clock.timers) {
        if (timer.due <= now) {
            due.push_back(&timer);
        }
    }
    std::sort(due.begin(), due.end(),
              [](const Timer* a, const Timer* b) { return TicksBefore(*a, *b); });
    for (Timer* timer : due) {
        QueueTimerTick(timer->window, timer->id);
        // The next tick keeps the rhythm; a timer that fell more than a period behind
        // (a slow procedure, a busy machine) counts its next period from now instead of
        // ticking again at once.
        timer->due += timer->period;
        if (timer->due < now) {
            timer->due = now + timer->period;
        }
    }
}

int64_t MsUntilNextRealTimer() {
    Clock& clock = TheClock();
    if (clock.isVirtual || clock.timers.empty()) {
        return -1;
    }
    uint64_t next = clock.timers.front().due;
    for (const Timer& timer : clock.timers) {
        next = std::min(next, timer.due);
    }
    const uint64_t now = NowMs();
    return next > now ? int64_t(next - now) : 0;
}

DWORD GetCurrentTime() {
    return DWORD(NowMs());
}

int64_t CalendarTime() {
    Clock& clock = TheClock();
    if (clock.isVirtual && clock.calendarSet) {
        return clock.calendarBase + int64_t((clock.virtualNow - clock.calendarBaseMs) / 1000);
    }
    return int64_t(std::time(nullptr));
}

void UseVirtualClock(bool on) {
    Clock& clock = TheClock();
    if (on == clock.isVirtual) {
        return;
    }
    const uint64_t now = NowMs();
    if (on) {
        clock.virtualNow = now;
        clock.isVirtual = true;
    } else {
        clock.isVirtual = false;
        clock.realOffset = int64_t(now) - Elapsed();
        clock.calendarSet = false;
    }
    // Either way every timer starts its period afresh on the clock it now follows.
    for (Timer& timer : clock.timers) {
        timer.due = now + timer.period;
    }
}

void SetVirtualCalendarTime(int64_t seconds) {
    Clock& clock = TheClock();
    clock.calendarSet = true;
    clock.calendarBase = seconds;
    clock.calendarBaseMs = clock.virtualNow;
}

DWORD AdvanceVirtualClock(DWORD ms) {
    Clock& clock = TheClock();
    if (!clock.isVirtual) {
        return 0;
    }
    uint64_t start = clock.virtualNow;
    uint64_t target = start + ms;
    DeliverPostedMessages();
    for (;;) {
        if (QuitMessagePending(nullptr)) {
            return DWORD(clock.virtualNow - start);
        }
        Timer* next = nullptr;
        for (Timer& timer : clock.timers) {
            if (timer.due <= target && (next == nullptr || TicksBefore(timer, *next))) {
                next = &timer;
            }
        }
        if (next == nullptr) {
            break;
        }
        clock.virtualNow = std::max(clock.virtualNow, next->due);
        next->due += next->period;
        QueueTimerTick(next->window, next->id);
        // The tick is handled before the next one is chosen: it may set or kill timers.
        DeliverPostedMessages();
    }
    // A modal dialog opened by a tick may have advanced the clock further itself.
    clock.virtualNow = std::max(clock.virtualNow, target);
    return ms;
}
