// The saver's lock where the desktop offers one to a program (a Wayland compositor's lock
// protocols): the program says whether its password protects the saver, before the saver
// window is made.
#pragma once

#include "platform/types.h"

// Whether the saver that is about to start asks for the screen to be locked. Where the
// desktop lets no program lock the screen, the platform says so once, on standard error.
void SetScreenLockWanted(BOOL wanted);
