// The help engine: the program's help text shown in a help window, at the topic asked
// for by context number, by keyword or as the index; quitting closes the window.
#pragma once

#include "platform/types.h"

#include <cstdint>

constexpr UINT HELP_CONTEXT = 0x0001; // data: the topic's context number
constexpr UINT HELP_QUIT = 0x0002;    // data: unused
constexpr UINT HELP_INDEX = 0x0003;   // data: unused
constexpr UINT HELP_KEY = 0x0101;     // data: the address of the keyword's text (ANSI)

// Shows the help file's topic in the help window (opening it, or raising it when it is
// already open) and answers non-zero; HELP_QUIT closes the window. Answers 0 when help
// cannot be shown: the file is not one of the program's help files, or the help window
// cannot be made. A context number or keyword that no topic has shows the contents.
// The window does not belong to the calling dialog: it stays usable while the dialog
// runs, and stays open after the dialog has ended, until HELP_QUIT or the end of the
// program.
BOOL WinHelp(HWND window, const char* helpFile, UINT command, uintptr_t data);
