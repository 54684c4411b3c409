// `quenva /s` on an X server becomes the locker (quenva-locker, no toolkit), which starts
// this program again as its drawing.
#pragma once

// Where the command line runs the saver on an X server, and this process is not already a
// locker's drawing: replaces the process with the locker and does not return. Returns
// where the saver runs without one (elsewhere, or as the drawing); and where the locker
// cannot be found or started, with one line on standard error, so that the saver then
// locks the screen by itself as it does without a locker. `argv` is main's.
void BecomeLockerWhereItLocks(const char* commandLine, char** argv);
