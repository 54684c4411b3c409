// Loading the shell's texts from the string table.
#pragma once

// Loads the ten texts of ShellStrings, each with its buffer's size as the limit. Every
// call loads them all again.
void LoadShellStrings();

// Loads SectionName from string 1007: the first thing the program does after keeping
// its instance.
void LoadSectionName();
