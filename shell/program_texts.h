// What "quenva --help" and "quenva --version" print: the program's command lines and its
// version, on standard output.
#pragma once

void PrintProgramHelp();
void PrintProgramVersion();
