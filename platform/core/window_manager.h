// The window manager's rules that the driver and the dialog manager call on: the order
// of top-level windows, activation as the windowing system reports it, the focus that
// the native focus reports, the erase of a surface window's background and its new size.
// Internal to the platform layer.
#pragma once

#include "platform/types.h"

struct WindowRecord;

// The top-level window of a window or control; null for a handle that is not a window.
HWND TopLevelOf(HWND window);
// Brings a window to the top of the order of top-level windows (the one that FindWindow
// searches, topmost first). Top-most windows (WS_EX_TOPMOST, and the windows that they
// own, directly or through other owned windows) stay above all the others: a window
// raised goes to the top of its own band. Whether a window is top-most counts as it is
// raised.
void RaiseZOrder(WindowRecord& record);
bool IsTopMost(const WindowRecord& record);

// The windowing system activated (true) or deactivated a window: the layer's active
// window follows, and the window gets WM_NCACTIVATE, then WM_ACTIVATE. A deactivation
// that the procedure refuses (WM_NCACTIVATE answered 0) asks the driver to take the
// activation back.
void SendActivation(HWND window, bool active);
// The windowing system activated (true) or deactivated the program: each of its top-level
// windows, except another program's, gets WM_ACTIVATEAPP.
void ApplicationActivated(bool active);
// Whether a window that refused its deactivation still takes the activation back: it is
// live and enabled, and no other modal window stands above it.
bool MayTakeActivationBack(HWND window);
// Asks for the top-level window of a window to be raised and activated (the owner of a
// modal window that ended).
void ActivateWindowOf(HWND window);

// The native focus moved into a window: the layer's focus follows, unless the window
// refuses input (Qt puts its focus into a disabled window that it activates, and the
// keys must go on reaching the field that has the layer's focus).
void NativeFocusChanged(HWND window);

// Alt+F4, the key of the system menu's Close: it carries out Close (WM_SYSCOMMAND
// SC_CLOSE) wherever Close is enabled, in a dialog as in any other window.
bool IsCloseKey(WPARAM virtualKey, bool alt);

// Whether the window is a child of another program's window (module mode).
bool DrawnIntoForeignWindow(HWND window);

// Sends the window the erase of its background, with a device context of its own.
void EraseBackground(HWND window);
// The same, once in the window's life: as it is first shown, before any drawing tick can
// reach it (the windowing system's first exposure may come later).
void EraseBackgroundOnce(HWND window);

// The window's surface made anew at another size: the record takes the size, the
// surface is erased (WM_ERASEBKGND), then the procedure gets WM_SIZE. Nothing happens
// for a window without a surface or when the size stays.
void ResizeSurfaceWindow(HWND window, int width, int height);

// The windowing system gave a window a new size (its user resized it): an ordinary
// top-level window's surface takes it (ResizeSurfaceWindow); a window that covers the
// screen keeps the size it was made at, and a child its own.
void NativeResized(HWND window, int width, int height);
