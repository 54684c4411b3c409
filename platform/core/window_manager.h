// The window manager's rules that the driver and the dialog manager call on: the order
// of top-level windows, activation as the windowing system reports it, the focus that
// the native focus reports (the erase of a surface window's background and its new size
// are reported through platform/core/window_system.h). Internal to the platform layer.
#pragma once

#include "platform/core/window_system.h"
#include "platform/types.h"

struct WindowRecord;

// Brings a window to the top of the order of top-level windows (the one that FindWindow
// searches, topmost first). Top-most windows (WS_EX_TOPMOST, and the windows that they
// own, directly or through other owned windows) stay above all the others: a window
// raised goes to the top of its own band. Whether a window is top-most counts as it is
// raised.
void RaiseZOrder(WindowRecord& record);
bool IsTopMost(const WindowRecord& record);

// Asks for the top-level window of a window to be raised and activated (the owner of a
// modal window that ended).
void ActivateWindowOf(HWND window);

// Alt+F4, the key of the system menu's Close: it carries out Close (WM_SYSCOMMAND
// SC_CLOSE) wherever Close is enabled, in a dialog as in any other window.
bool IsCloseKey(WPARAM virtualKey, bool alt);
