// The help key hook: F1 pressed in one of the program's own modal dialogs is taken out
// of the dialog's input and becomes the help request message, posted to the dialog.
#pragma once

#include "platform/hook.h"
#include "platform/types.h"

// The hook that was in front before this one, for passing messages on.
extern HOOKPROC NextHook;

// Code below 0: passed on. Above 0 (message boxes and the like): left alone. 0: F1's
// key press is taken (answer 1) and the help request posted to the dialog; every other
// message is passed on.
LRESULT HELPMESSAGEFILTERHOOKFUNCTION(int code, WPARAM wParam, LPARAM lParam);

// Installs the hook when the help request message is registered, and removes it.
void InstallHelpHook();
void RemoveHelpHook();
