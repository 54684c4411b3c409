// The program's facts, which the platform takes with the resources when the program
// starts (ResourceTables): each named here once, and read from here wherever the
// program itself needs one too (the string table's help file).
#pragma once

#include "platform/resource_tables.h"

inline constexpr ProgramFacts kProgramFacts{
    .helpFile = "tresk.hlp",
    .helpTitle = "Plimora Help",
    .folderName = "plimora",
    .lockName = "quenva-saver",
    .programName = "quenva",
    .desktopEntry = "plimora", // resources/plimora.desktop, installed under its own name
};
