// What "quenva --help" and "quenva --version" print: the program's command lines and its
// version, on standard output.
#pragma once

#include <string>

// The help text: the command lines, then a line for every setting option of the profile
// store's table, with its value and range.
std::string ProgramHelp();
// What the setting option of that name (without its dash) sets, in a few words; empty
// for a name that has none.
std::string SettingOptionAbout(const std::string& name);

void PrintProgramHelp();
void PrintProgramVersion();
