// The one way up from a driver into the window manager: what the windowing system
// reports (input, activation, focus, geometry, exposure) and what a driver may read of a
// window. A driver never sees a window record: it asks here, read-only, for the facts it
// needs (style, title, size, owner...), or is told them in the call that asks it to act
// (platform/core/window_driver.h, dialog_driver.h, loop_driver.h, help_driver.h).
// Internal to the platform layer.
#pragma once

#include "platform/message_loop.h"
#include "platform/secret.h"
#include "platform/types.h"

#include <memory>
#include <string>
#include <vector>

class EmulatedSurface;

// ---- what a driver may read of a window ----

// A window's facts as the window manager keeps them, copied out.
struct WindowFacts {
    DWORD style = 0;
    DWORD exStyle = 0;
    std::string title; // ANSI bytes (a control's text)
    int clientWidth = 0;
    int clientHeight = 0;
    HWND owner = nullptr;
    HWND parent = nullptr; // a child's (a dialog's control's)
    int16_t id = 0;        // a control's number
    HINSTANCE instance = nullptr;
    bool enabled = true;
    bool visible = false;
    bool foreign = false;      // another program's window that this one draws into
    bool closeGrayed = false;  // the system menu's Close is greyed
    bool coversScreen = false; // a top-level pop-up over the whole primary screen
    bool topMost = false;      // top-most, itself or through its owners (IsTopMostWindow)

    // The copy of a control's text goes wiped: an edit field's may be a password.
    ~WindowFacts() { WipeSecret(title); }
};

// The facts of a window; false (the facts left as they are) for a handle that is not,
// or no longer, a window.
bool ReadWindowFacts(HWND window, WindowFacts* facts);
// Whether the handle is a live window.
bool IsLiveWindow(HWND window);
// The top-level window of a window or control; null for a handle that is not a window.
HWND TopLevelOf(HWND window);
// Whether the window is top-most: WS_EX_TOPMOST, or owned through any chain by such a
// window.
bool IsTopMostWindow(HWND window);
// Whether a window that refused its deactivation still takes the activation back: it is
// live and enabled, and no other modal window stands above it.
bool MayTakeActivationBack(HWND window);
// Whether the window is a child of another program's window (module mode).
bool DrawnIntoForeignWindow(HWND window);
// Whether the window is live and neither it nor a window it lies in is disabled.
bool TakesInput(HWND window);

// The drawing surface of a window that the emulated display paints into (the saver
// window), for the driver to show; null for a window drawn by the windowing system.
const EmulatedSurface* WindowSurface(HWND window);
// The live top-level windows (neither being destroyed nor another program's), lowest in
// the order of top-level windows first.
std::vector<HWND> TopLevelWindowsBottomUp();
// Every live window, controls, windows being destroyed and another program's included,
// in the order they were made.
std::vector<HWND> WindowsInOrderOfMaking();

// ---- another program's window that this one draws into ----

// Module mode: a window of another program, which the driver has opened, stands in the
// window manager as a window with no procedure and no native window of the driver's,
// only its client size (in device pixels, held to 0 .. 32767, the old desktop's 16-bit
// coordinates; its changes reported by ReportClientSize) and whether it is on the screen.
// A window made as its child is drawn into it (DrawnIntoForeignWindow). Answers its handle.
HWND AddForeignWindow(int width, int height, bool visible);

// ---- the driver's native object of a window ----

// The driver ties its native object (a widget) to a window, or unties it with null; the
// window manager keeps it for the driver and never looks into it.
void SetNativeWindow(HWND window, void* native);
// The native object tied to a window; null for none, or a handle that is not a window.
void* NativeWindowOf(HWND window);

// ---- what the windowing system reports ----

// The native window's client area has its size now (a dialog sized from its font's
// units), in device pixels: the window's size follows, with no message.
void ReportClientSize(HWND window, int width, int height);
// The windowing system gave a window a new size (its user resized it): an ordinary
// top-level window's surface takes it; a window that covers the screen keeps the size it
// was made at, and a child its own.
void NativeResized(HWND window, int width, int height);
// The window's surface made anew at another size, whatever window it is (one drawn into
// another program's window follows that window; one that covers the desktop follows the
// desktop): the window takes the size, the surface is erased (WM_ERASEBKGND), then the
// procedure gets WM_SIZE. Nothing happens for a window without a surface or when the
// size stays.
void ResizeSurfaceWindow(HWND window, int width, int height);

// The windowing system activated (true) or deactivated a window: the layer's active
// window follows, and the window gets WM_NCACTIVATE, then WM_ACTIVATE. A deactivation
// that the procedure refuses (WM_NCACTIVATE answered 0) asks the driver to take the
// activation back.
void SendActivation(HWND window, bool active);
// The windowing system activated (true) or deactivated the program: each of its top-level
// windows, except another program's, gets WM_ACTIVATEAPP.
void ApplicationActivated(bool active);

// The native focus moved into a window: the layer's focus follows, unless the window
// refuses input (Qt puts its focus into a disabled window that it activates, and the
// keys must go on reaching the field that has the layer's focus).
void NativeFocusChanged(HWND window);
// The focus as a control that the toolkit edits itself moved it: the layer's follows.
void SetKeyboardFocus(HWND window);

// Sends the window the erase of its background, with a device context of its own.
void EraseBackground(HWND window);
// The same, once in the window's life: as it is first shown, before any drawing tick can
// reach it (the windowing system's first exposure may come later).
void EraseBackgroundOnce(HWND window);

// A mouse button's native event, and the message that it is for a window: a press, a
// release, or a second press soon after the first, which is a double-click message only
// for a window whose class asks for double-clicks (CS_DBLCLKS), a press for any other.
enum class MouseButton { Left, Right, Middle };
enum class ButtonEvent { Press, Release, DoublePress };
UINT ButtonMessage(HWND window, MouseButton button, ButtonEvent event);

// Queues input from the windowing system. It goes where the routing rule says when it
// is taken (platform/core/input_routing.h). A key brings the characters of its text in
// the ANSI set, for TranslateMessage, and may keep the native event it came as (owned
// by the queue from now on), for a control that the toolkit edits itself.
void PostInput(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
               const std::string& characters = {}, std::shared_ptr<const void> nativeKey = {});

// ---- keys that the message-filter hook meets ----

// Whether a message-filter hook is installed.
bool MessageFilterInstalled();
// Offers a key message that the windowing system hands a window directly (a control the
// toolkit edits itself) to the hook, under its window's code; true when the hook took it.
// A key of a window that is not filtered is not offered.
bool FilterKeyMessage(MSG* message);

// ---- windows that cover the screen, and the input their owned windows refuse ----

// The covering window (a top-level window that covers the screen: the saver's) that a
// window belongs to, itself or through its top-level window's owners, or null. Owners are
// followed 64 deep at most: a longer chain is taken as a loop, owned by no covering window.
HWND CoveringOwnerOf(HWND window);
// Whether a modal window opened over `owner` is modal for the windowing system too. Over
// a covering window it is not: the keys that reach the covering window (held by the lock,
// or typed on its surface before the windowing system moves the keyboard) are routed to
// the modal window's focus by the queue, where the windowing system would block them; the
// disabled windows' input is refused by RefusesNativeInput instead.
bool ModalForWindowingSystem(HWND owner);
// The kinds of native input that RefusesNativeInput tells apart.
enum class NativeInput { Pointer, Key };
// Whether the windowing system's input to a window, before it reaches the toolkit, is
// refused: input to a disabled window (or one that lies in a disabled window) that a
// covering window owns, the prompt while its notice is up. Keys that reach a window's
// own surface (`atSurface`: the native window that the window manager made for a window
// of a class, not a dialog's widget or control) pass: the queue routes them to the focus.
bool RefusesNativeInput(HWND window, NativeInput input, bool atSurface);
