// The saver's lock where the desktop offers one to a program (a Wayland compositor's lock
// protocols): the program says whether its password protects the saver, before the saver
// window is made.
#pragma once

#include "platform/types.h"

// Whether the saver that is about to start asks for the screen to be locked. Where the
// desktop lets no program lock the screen, the platform says so once, on standard error.
void SetScreenLockWanted(BOOL wanted);

// Goes on in a new process, the saver's, and ends this one once that reports the screen
// locked (exit code 0), or with its exit code when it ends before. Called before the
// windowing application starts. Where no new process can be made, goes on in this one.
void DetachUntilLocked();
// The screen is locked (or the saver covers it, where no lock is offered): a start waiting
// in DetachUntilLocked ends now. Later calls do nothing.
void ReportScreenLocked();
// For a start that goes on in another program (exec) which says itself when the screen is
// locked: the descriptor on which that program writes one byte then, kept open across the
// exec; -1 where no start waits.
int LockedReportForNewProgram();
// The screen cannot be locked (the desktop lets no program lock it, and the password
// was to protect it): a start waiting in DetachUntilLocked ends now, with exit code 1,
// while the saver goes on. Later calls of either do nothing.
void ReportScreenNotLocked();
