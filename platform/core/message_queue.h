// The queue's side that the drivers and the window manager use: input as it arrives,
// timer ticks, the modal loops. Internal to the platform layer.
#pragma once

#include "platform/message_loop.h"
#include "platform/types.h"

#include <memory>
#include <string>

// Queues input from the windowing system. It goes where the routing rule says when it
// is taken (platform/core/input_routing.h). A key brings the characters of its text in
// the ANSI set, for TranslateMessage, and may keep the native event it came as (owned
// by the queue from now on), for a control that the toolkit edits itself.
void PostInput(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
               const std::string& characters = {}, std::shared_ptr<const void> nativeKey = {});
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
