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
// held it already), 0 when another process does. Where the lock cannot be taken, one
// line on standard error says so and why: the answer is 1 where its folder cannot be had
// at all (none named, or missing and not to be made), as no other saver can hold it
// either, and 0 where the folder is there but holds no lock of this process (not
// writable, the lock's name taken by a folder or a link), as every saver would then run.
BOOL ClaimSaverInstance();

// For tests: gives the lock up, so that a later claim takes it anew.
void ReleaseSaverInstance();
