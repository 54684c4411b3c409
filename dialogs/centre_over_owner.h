// Placing a dialog over the window that owns it.
#pragma once

#include "platform/types.h"

// Moves the dialog, keeping its size, so that its frame is centred over its owner's frame
// (the window manager's centring rule, CentredCorner).
void CentreOverOwner(HWND dialog);
