// What the message queue asks of the driver beneath it: the windowing system's events,
// a wake-up when something is queued, keys for the controls that the driver's toolkit
// edits itself, and where the pointer is. The driver installs its operations when it
// starts; while none is installed (the queue on its own, as in its tests) a wait sleeps
// until the next timer on the real clock, a key is never a native one, and the pointer
// is at 0,0. Internal to the platform layer.
#pragma once

#include "platform/types.h"

struct LoopDriver {
    // Handles the windowing system's pending events; when none is pending, first waits
    // for one, up to `timeoutMs` (0: no wait; negative: as long as it takes).
    void (*handleEvents)(int timeoutMs) = nullptr;
    // Ends a wait of handleEvents early: a message was queued.
    void (*wake)() = nullptr;
    // Whether the window is a control that the toolkit edits itself, which takes its keys
    // as the native key events they came as rather than as key messages.
    bool (*takesNativeKeys)(HWND window) = nullptr;
    // Hands such a control the native key event that came with a key message.
    void (*deliverNativeKey)(HWND window, const void* key) = nullptr;
    // The pointer's position in screen coordinates.
    void (*cursorPosition)(POINT* point) = nullptr;
};

// Replaces the installed operations; an operation left null does what it does with none.
void InstallLoopDriver(const LoopDriver& driver);
