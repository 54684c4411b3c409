// The virtual clock, for tests and headless rendering: timers stop running on real
// time, and time moves only when the caller advances it.
#pragma once

#include "platform/types.h"

#include <cstdint>

// Switches every timer, the running ones included, to virtual time (true) or back to
// real time (false). Virtual time starts where the clock stood.
void UseVirtualClock(bool on);

// Moves virtual time on by `ms`, and delivers every timer tick that falls due meanwhile,
// in order of time: at each due time the tick is queued as WM_TIMER and the queue is
// run (messages taken, translated and dispatched) until it is empty, so that timers set
// or killed by a tick take effect for the ticks after it. Stops early when the quit
// message is posted; answers the virtual milliseconds actually advanced.
DWORD AdvanceVirtualClock(DWORD ms);

// Runs the queue as above without moving time: takes, translates and dispatches posted
// messages until none is left or the quit message comes (which stays for GetMessage).
// Answers the number of messages dispatched.
int DeliverPostedMessages();
// True once the quit message has been posted and not yet taken; *exitCode gets its value.
bool QuitMessagePending(int* exitCode);

// Sets what CalendarTime() reports from now on (advancing with virtual time).
void SetVirtualCalendarTime(int64_t seconds);
