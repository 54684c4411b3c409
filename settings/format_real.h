// The program's own text form of a real number, for the profile and for the dialogs'
// fields.
#pragma once

// Room for any text of FormatReal, terminator included.
constexpr int RealTextSize = 30;

// Writes the text of `value` into `text` (RealTextSize bytes) and returns it:
//   - "0" for zero of either sign; a "-" before the text of the magnitude of a negative;
//   - below 10^18: the magnitude raised by 4.656683928435187e-10, its integer digits
//     (none when they are 0, so 0.5 gives ".5"), then "." and nine fraction digits unless
//     the fraction is exactly 0, trailing zeros and a bare point removed. Magnitudes
//     below about 5e-10 so give "" (and "-" for negatives);
//   - from 10^18 on, where those digits would not fit the 28 bytes that the profile's
//     read takes: the shortest exponent form that reads back as the same double, as
//     "1e+18" or "-1.2345678901234567e+300" (at most 24 bytes);
//   - an infinity: the largest finite double of its sign, "1.7976931348623157e+308";
//   - NaN: "0".
// So every text fits a read of 28 bytes and reads back as a finite number.
char* FormatReal(double value, char* text);
