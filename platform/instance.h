// The program's instance, and another copy of the saver running. Every program is its
// own instance on this desktop, so the running saver holds a lock on a file of the
// user's runtime folder ($XDG_RUNTIME_DIR, or the profile folder where there is none)
// instead, one for each display: a saver on another display is not another copy. The
// lock ends with the process, however it ends.
#pragma once

#include "platform/types.h"

// The program's own instance, which names its resources (the icon 100 among them).
HINSTANCE ProgramInstance();

// Takes the saver's lock for this process: 1 when this process holds it (also when it
// held it already), 0 when another process does. A lock file that cannot be made at
// all is not taken as another copy running: the answer is then 1.
BOOL ClaimSaverInstance();

// For tests: gives the lock up, so that a later claim takes it anew.
void ReleaseSaverInstance();
