// Placing a dialog over the window that owns it.
#pragma once

#include "platform/types.h"

// Moves the dialog, keeping its size, so that it is centred over its owner window.
void CentreOverOwner(HWND dialog);
