// Text in the ANSI character set (Windows-1252): upper-casing, comparing without regard
// to case, lengths, the decimal conversions of text to numbers, and the conversion to
// and from UTF-8 at the edge where text meets the windowing system. Texts are bytes
// ending in a zero byte.
#pragma once

#include "platform/types.h"

#include <string>
#include <string_view>

// The capital of one ANSI byte: a..z to A..Z, and the small letters of the upper half
// (à..þ but ÷, and š, œ, ž, ÿ) to their capitals; every other byte is its own capital.
BYTE AnsiUpperChar(BYTE c);

// Upper-cases the text in place and returns it.
char* AnsiUpper(char* text);

// Compares two texts byte by byte after upper-casing: 0 when they are equal without
// regard to case, below 0 when a sorts first, above 0 when b does. Texts that differ
// in anything but the case of letters never compare equal.
int lstrcmpi(const char* a, const char* b);

// The length in bytes up to the terminator.
int lstrlen(const char* text);

// The integer of a text, as a 16-bit value: blanks and tabs at the start are skipped,
// an optional "-" or "+" follows, then decimal digits up to the first character that is
// not one. The number, negated after a "-", is taken modulo 65536; a text without
// digits gives 0. `length` bounds how many bytes are looked at.
WORD DecimalToWord(const char* text, size_t length);

// The real of a text by the decimal grammar: leading white space, an optional sign,
// digits with an optional decimal point (at least one digit), an optional exponent of
// "e" or "E", an optional sign and digits. The conversion stops at the first character
// that does not fit; a text without digits gives 0.0. So "inf", "nan" and "0x1p4" hold
// no number beyond their leading digits. The result is the nearest double; a number
// beyond the largest finite double gives that largest double with its sign, so the
// result is always finite. The decimal point is "." whatever the locale says.
double DecimalToReal(const char* text, size_t length);

// Windows-1252 bytes as UTF-8. The five bytes that the set leaves undefined (81, 8D, 8F,
// 90, 9D) become the control characters of the same number, so nothing is lost.
std::string AnsiToUtf8(std::string_view ansi);
// The same into `out`, room for `outSize` bytes with the terminating zero among them:
// what fits whole is converted, and its length answered. No buffer but `out` holds the
// text on the way, so that a password converted this way can be wiped after use.
size_t AnsiToUtf8(std::string_view ansi, char* out, size_t outSize);

// UTF-8 text as Windows-1252 bytes; false (and `ansi` unchanged) when the text holds a
// character that the set cannot represent, or is not valid UTF-8.
bool Utf8ToAnsi(std::string_view utf8, std::string& ansi);
