// The windowing application that every window and dialog lives in. The entry routine
// starts it before anything else and stops it last; the window operations start it
// themselves (without arguments) if nobody did.
#pragma once

// Takes the program's arguments for the windowing system (e.g. -platform offscreen);
// argc and argv must outlive the application. Safe to call more than once.
void StartApplication(int& argc, char** argv);
// The same for a program whose only window is drawn into another program's window
// (module mode, platform/host_window.h): the windowing application then opens no
// connection of its own to the desktop, so it starts even where there is none.
void StartApplicationWithoutDesktop(int& argc, char** argv);
// Where the windowing system finds no desktop to start on (no display, or one that does
// not answer), starting the application says so in one line on standard error and ends
// the process with this exit code (1 unless set), instead of the windowing system's abort.
void SetExitCodeWithoutDesktop(int exitCode);
// Destroys every remaining window and ends the application.
void StopApplication();
// Destroys every remaining window, then ends the process with the exit code at once,
// without the windowing application's own teardown: that loads the desktop's font
// configuration, when nothing loaded it before, only to let it go, which can take longer
// than a program told to end may take (module mode, on SIGTERM).
[[noreturn]] void StopApplicationAndExit(int exitCode);
