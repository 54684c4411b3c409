// The string table as data: one row per string number, handed to the platform's string
// service when the program starts; texts are ANSI bytes.
#pragma once

#include "platform/resource_tables.h"

extern const StringResource StringTable[];
extern const int StringTableSize;
