// Messages: the posted-message queue, sending, the quit message and the message loop.
// Input (keys, pointer) and timer ticks arrive through the queue; activation,
// enabling, the cursor message, system commands and the background erase are sent
// straight to the window's procedure.
#pragma once

#include "platform/types.h"

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time; // milliseconds of the clock when the message was queued
    POINT pt;   // cursor position in screen coordinates then
};

// Takes the next message, waiting for one: posted messages and input first, then the
// quit message, then due timer ticks. Answers 0 for the quit message, otherwise
// non-zero. Window and range filters are not offered: the program takes every message.
BOOL GetMessage(MSG* message, HWND window, UINT first, UINT last);
// For a key press taken by GetMessage, queues the character message(s) of the key's
// text in the ANSI set: WM_CHAR, or WM_SYSCHAR for a key pressed with Alt. An
// auto-repeated key gives its character again. Answers non-zero when it queued one.
BOOL TranslateMessage(const MSG* message);
// Calls the procedure of the message's window; messages without a window go nowhere.
LRESULT DispatchMessage(const MSG* message);

// Queues a message for the window (null: for the program); 0 for a stale handle.
BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Calls the window's procedure now and returns its answer; 0 for a stale handle.
LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Makes the loop end: GetMessage answers 0 once the posted messages are taken, and
// the quit message carries the exit value as its word parameter.
void PostQuitMessage(int exitCode);
