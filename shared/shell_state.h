// The shell's process-wide items: the instance, the saver's own profile section, the
// help request message, the saver window, the texts loaded from the string table, and
// the saver's short name.
#pragma once

#include "platform/types.h"

// The texts that LoadShellStrings loads, each buffer sized as the table gives it
// (terminator included).
struct ShellStringsRecord {
    char ProtectedKey[22];
    char ProfileFile[13];
    char SharedSection[22];
    char PasswordKey[16];
    char MismatchText[255];
    char ChangeCaption[30];
    char WrongOldText[255];
    char HelpFile[13];
    char HelpMemoryText[255];
    char ContactLine[255];
};

extern HINSTANCE InstanceHandle;
// The saver's own profile section, string 1007; also the help request message's name.
extern char SectionName[40];
extern UINT HelpRequestMessage;
// The full-screen window in saver mode, 0 in configuration mode.
extern HWND SaverWindow;
extern ShellStringsRecord ShellStrings;
// The title of the password prompt and of the wrong-password notice, by which the saver
// window's time-out finds the prompt. Nothing changes it.
extern char ShortName[40];
