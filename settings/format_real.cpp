#include "settings/format_real.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// 2^-31 × (1 + 2^-16 + 2^-32 + 2^-48): lifts a magnitude just short of a round decimal
// (0.29999999999, the double nearest 1.74) over it before its digits are cut off.
constexpr double Raise = 4.656683928435187e-10;
constexpr double PlainLimit = 1e18;
constexpr int FractionDigits = 9;

// trunc(fraction × 10^9), exactly: the fraction is m × 2^e with a 53-bit m, so the
// product m × 10^9 fits in 128 bits and the shift cuts it off without rounding.
uint32_t FractionNanos(double fraction) {
    int exponent = 0;
    double mantissa = std::frexp(fraction, &exponent); // fraction = mantissa × 2^exponent
    auto m = static_cast<unsigned __int128>(std::ldexp(mantissa, 53));
    int shift = 53 - exponent;
    if (shift >= 128)
        return 0;
    return static_cast<uint32_t>((m * 1000000000u) >> shift);
}

char* AppendDecimal(char* out, uint64_t n) {
    char digits[24];
    int count = 0;
    do {
        digits[count++] = char('0' + n % 10);
        n /= 10;
    } while (n > 0);
    while (count > 0)
        *out++ = digits[--count];
    return out;
}

// A magnitude of 10^18 or more, in the shortest exponent form that reads back exactly.
char* AppendExponentForm(char* out, char* end, double magnitude) {
    std::to_chars_result r = std::to_chars(out, end, magnitude, std::chars_format::scientific);
    return r.ec == std::errc() ? r.ptr : out;
}

} // namespace

char* FormatReal(double value, char* text) {
    char* out = text;
    char* const end = text + RealTextSize - 1;
    if (std::isnan(value) || value == 0.0) {
        std::strcpy(text, "0");
        return text;
    }
    if (value < 0) {
        *out++ = '-';
        value = -value;
    }
    if (std::isinf(value))
        value = DBL_MAX;
    if (value >= PlainLimit) {
        out = AppendExponentForm(out, end, value);
        *out = '\0';
        return text;
    }

    const double a = value + Raise;
    const double whole = std::trunc(a);
    if (whole >= 1)
        out = AppendDecimal(out, static_cast<uint64_t>(whole));
    const double fraction = a - whole; // exact: both lie within the same binade's grid
    if (fraction == 0.0) {
        *out = '\0';
        return text;
    }
    *out++ = '.';
    uint32_t nanos = FractionNanos(fraction);
    for (int i = FractionDigits - 1; i >= 0; --i) {
        out[i] = char('0' + nanos % 10);
        nanos /= 10;
    }
    out += FractionDigits;
    // Trailing zeros go, then a point left bare; the sign and integer digits stay.
    while (out[-1] == '0')
        --out;
    if (out[-1] == '.')
        --out;
    *out = '\0';
    return text;
}
