/*
 * Defines the shell's process-wide variables, all empty or zero at start except ShortName.
 */
#include "shared/shell_state.h"

HINSTANCE InstanceHandle = nullptr;
char SectionName[40] = "";
UINT HelpRequestMessage = 0;
HWND SaverWindow = nullptr;
ShellStringsRecord ShellStrings = {};
char ShortName[40] = "Tresk";
