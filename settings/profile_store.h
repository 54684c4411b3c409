// The settings' entries in the saver's own profile section: their keys, defaults and
// text forms, read and written entry by entry. Nothing is cached.
#pragma once

#include "platform/types.h"

#include <cstdint>

// Reads every setting into SaverSettings, in the profile table's order.
void ReadAllSettings();

// Writes the pattern settings, and "Version" as "0".
void WritePatternSettings();

// One entry in the integer form: the 16-bit value as an unsigned number, so -1 is
// "65535".
BOOL WriteInteger(const char* key, int16_t value);

// One band in the hundredths form: the low 16 bits of the whole hundredths of the
// band's (slightly raised) magnitude, with its sign.
BOOL WriteHundredths(const char* key, double band);

// One entry in the real form, the text of FormatReal.
BOOL WriteReal(const char* key, double value);

// One entry in the real form: its text (at most 28 bytes) by the decimal grammar, or
// `defaultValue` when the entry is absent or empty.
double ReadReal(const char* key, double defaultValue);
