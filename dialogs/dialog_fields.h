// Filling a dialog's edit fields with numbers and reading them back, as the
// configuration dialogs do: integers as signed decimals, reals in the program's own
// text form, and at most the first 28 bytes of a field read back.
#pragma once

#include "platform/types.h"

#include <cstdint>

void SetFieldInteger(HWND dialog, int id, int16_t value);
void SetFieldReal(HWND dialog, int id, double value);
int16_t ReadFieldInteger(HWND dialog, int id);
double ReadFieldReal(HWND dialog, int id);
