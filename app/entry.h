// The program's entry routine and its modes: the saver, the configuration, module mode,
// in which the saver draws into a window that a screen-saver daemon gives it, and the
// show in an ordinary window of its own.
#pragma once

#include "platform/types.h"

// The saver window's class.
extern const char SaverClassName[];

// (instance, previous instance, command line, show command) -> exit code: 0 in saver
// mode, 1 in configuration mode (0 when its dialog cannot be made), 0 in module mode
// (1 when there is no window to draw into) and in a window of its own (1 when it cannot
// be made), 0 after the help or version text, 1 for a module or saver line with a word or
// a value that it does not take, 2 for a line that starts with "--" and is no line of the
// program's.
int16_t WinMain(HINSTANCE instance, HINSTANCE previous, const char* commandLine, int show);

// 1 when the saver window exists, else 0.
BOOL CreateSaverWindow(HINSTANCE instance, HINSTANCE previous);
// Module mode: 1 when the saver window exists inside the window that the id's text names
// (null: the one the environment names, else the screen's root window), else 0.
BOOL CreateModuleWindow(HINSTANCE instance, const char* windowId);
// Whether the command line (with the environment) selects module mode, which needs no
// desktop connection of the windowing application's own.
BOOL SelectsModuleMode(const char* commandLine);
// Whether the command line asks only for a text ("--help", "--version", or the one line
// that refuses an unknown option), which the entry routine prints without any window, so
// that no windowing application is needed.
BOOL SelectsTextMode(const char* commandLine);
// Whether the command line runs the saver with "-f" (or "--daemonize"): its start returns
// once the screen is locked.
BOOL SelectsDetachedSaver(const char* commandLine);
// The exit code of the command line's mode when there is no desktop to show it on: 0 for
// the saver (as when its window cannot be made), 1 otherwise.
int16_t ExitCodeWithoutDesktop(const char* commandLine);
// Registers the saver window's class; non-zero on success. CreateSaverWindow does this;
// the headless renderer uses it to make a saver window of its own size.
BOOL RegisterSaverClass(HINSTANCE instance);
// The same class with another procedure, one that hands the saver's messages on to
// SCREENSAVERPROC.
BOOL RegisterSaverClass(HINSTANCE instance, WNDPROC procedure);
// The saver mode's message loop: runs until the quit message and answers its value.
int16_t RunSaverLoop();

int16_t RunConfiguration(HINSTANCE instance, BOOL hasOwner);
// The hook before the configuration dialog: non-zero lets it be shown.
int16_t PrepareConfiguration(HINSTANCE instance);
