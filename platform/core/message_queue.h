// The queue's side that the drivers and the window manager use: input as it arrives,
// timer ticks, the modal loops. Internal to the platform layer.
#pragma once

#include "platform/core/window_system.h"
#include "platform/message_loop.h"
#include "platform/types.h"

#include <memory>
#include <string>

// Takes the next message without waiting; false when there is none.
bool TakeMessage(MSG* message);

// A tick of the window's timer waits in the queue, unless one already does.
void QueueTimerTick(HWND window, UINT id);
// The waiting tick of the window's timer is dropped.
void DropTimerTicks(HWND window, UINT id);
// Every timer of the window stops, its waiting ticks dropped (the window is going).
void StopTimersOf(HWND window);

// Runs the loop of a modal dialog or message box until its record says it has ended
// or the window is gone. Every message taken is first offered to the message-filter
// hook with `filterCode`. A quit message ends the loop and stays queued; so does
// the loop end when nothing can ever arrive (no driver, no timer on the real clock).
void RunModalLoop(HWND modal, int filterCode);
// The modal window on top, or null.
HWND TopModal();
