// The clock's side that the queue uses: real timers fall due as the queue waits.
// Internal to the platform layer.
#pragma once

#include <cstdint>

// Queues a tick for every timer on the real clock whose time has come, and sets its next
// time; nothing on the virtual clock, whose timers tick only as it is advanced.
void QueueDueTimerTicks();
// Milliseconds until the next timer on the real clock falls due (0 when one is due
// already), or -1 when none runs on the real clock.
int64_t MsUntilNextRealTimer();
