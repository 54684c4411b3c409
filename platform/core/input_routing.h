// Where input taken from the queue goes. The rule is the old desktop's: a key and the
// characters it makes go to the window that has the keyboard focus at the moment they
// are taken from the queue, whichever native window received them, so that nothing typed
// is lost while the focus moves between windows (a password prompt opening over the
// saver); mouse input goes to the window it was received by. A window refuses input
// while it, or a window that it lies in, is disabled (a modal dialog's owner): its mouse
// input is dropped, and the focus cannot stay in it.
//
// The drivers report where the focus and the activation are; the queue asks here where
// each input message goes.
#pragma once

#include "platform/core/window_system.h"
#include "platform/types.h"

// The keyboard focus and the active top-level window as the layer knows them: the last
// window reported, or null once that window is gone.
HWND KeyboardFocus();
void SetActiveTopLevel(HWND window);
HWND ActiveTopLevel();

// A window was disabled: the focus leaves it (and its controls).
void FocusLeavesDisabled(HWND window);

bool IsKeyboardInput(UINT message); // key and character messages
bool IsMouseInput(UINT message);    // pointer moves and buttons in the client area

// The window that an input message received by `received` goes to when it is taken
// from the queue; null when it goes nowhere and is dropped. A key goes to the focus; with
// no focus that takes input, to the active window; with neither, to the window that
// received it. Other messages go to the window they were posted to.
HWND InputTarget(HWND received, UINT message);
