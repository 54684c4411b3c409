// Timers by window and identifier on Qt's precise timers, and the clock, real or
// virtual.

#include "platform/timer.h"

#include "platform/clock_testing.h"
#include "platform/core/window_record.h"
#include "platform/qt/qt_platform.h"

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <ctime>
#include <list>
#include <memory>

namespace {

struct Timer {
    HWND window;
    UINT id;
    UINT period;
    uint64_t serial;            // order of setting, which breaks ties between due ticks
    uint64_t due = 0;           // virtual milliseconds of the next tick
    std::unique_ptr<QTimer> qt; // running while the clock is real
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

QElapsedTimer& Elapsed() {
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer;
}

uint64_t NowMs() {
    Clock& clock = TheClock();
    return clock.isVirtual ? clock.virtualNow : uint64_t(Elapsed().elapsed() + clock.realOffset);
}

void StartReal(Timer& timer) {
    EnsureApplication();
    if (!timer.qt) {
        timer.qt = std::make_unique<QTimer>();
        timer.qt->setTimerType(Qt::PreciseTimer);
        HWND window = timer.window;
        UINT id = timer.id;
        QObject::connect(timer.qt.get(), &QTimer::timeout,
                         [window, id] { QueueTimerTick(window, id); });
    }
    timer.qt->start(int(timer.period));
}

Timer* Find(HWND window, UINT id) {
    for (Timer& timer : TheClock().timers) {
        if (timer.window == window && timer.id == id) {
            return &timer;
        }
    }
    return nullptr;
}

} // namespace

UINT SetTimer(HWND window, UINT id, UINT periodMs, TIMERPROC) {
    if (FindWindowRecord(window) == nullptr) {
        return 0;
    }
    Clock& clock = TheClock();
    Timer* timer = Find(window, id);
    if (timer == nullptr) {
        clock.timers.push_back(Timer{window, id, 0, 0, 0, nullptr});
        timer = &clock.timers.back();
    }
    // Restarting: the new period counts from now, and a tick of the old one that is still
    // waiting is dropped.
    DropTimerTicks(window, id);
    timer->period = std::max<UINT>(periodMs, 1);
    timer->serial = ++clock.serial;
    timer->due = NowMs() + timer->period;
    if (clock.isVirtual) {
        timer->qt.reset();
    } else {
        StartReal(*timer);
    }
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
    uint64_t now = NowMs();
    if (on) {
        clock.virtualNow = now;
        clock.isVirtual = true;
        for (Timer& timer : clock.timers) {
            timer.qt.reset();
            timer.due = now + timer.period;
        }
    } else {
        clock.isVirtual = false;
        clock.realOffset = int64_t(now) - Elapsed().elapsed();
        clock.calendarSet = false;
        for (Timer& timer : clock.timers) {
            StartReal(timer);
        }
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
            if (timer.due <= target && (next == nullptr || timer.due < next->due ||
                                        (timer.due == next->due && timer.serial < next->serial))) {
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
