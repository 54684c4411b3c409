// String resources: the program's string table, by number.
#pragma once

#include "platform/types.h"

// Copies at most size - 1 bytes of string `id` and a terminator into the buffer and
// returns the number of bytes copied. A number that the table does not hold gives the
// empty text and 0. The program has one string table, so the instance only names it.
int LoadString(HINSTANCE instance, UINT id, char* buffer, int size);
