// The conversions of a dialog field's text, up to its first 28 bytes, to the numbers
// that the dialogs store.
#pragma once

#include <cstdint>

// How many bytes of a field's text the dialogs read.
constexpr int FieldTextLength = 28;

// Blanks and tabs skipped, an optional sign, decimal digits up to the first other
// character, taken modulo 65536 as a signed 16-bit number; 0 without digits. So " 12x"
// gives 12, "70000" 4464 and "-3" -3.
int16_t FieldInteger(const char* text);

// The decimal grammar (white space, sign, digits with an optional point, an optional
// exponent); 0.0 without digits. Always finite: a number beyond the doubles' range
// gives the largest double of its sign.
double FieldReal(const char* text);
