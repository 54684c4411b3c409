// The dialogs' field conversions and the real's text form, on any text.
//
// What must hold: the integer is what the C library's conversion gives for the texts
// that both read alike; the real is always finite and is what the C library gives for
// decimal texts; FormatReal's text of any double fits the 28 bytes of a read and reads
// back as a finite number, exactly so for magnitudes of 10^18 and more.
#include "dialogs/field_conversion.h"
#include "platform/text.h"
#include "settings/format_real.h"

#include <cerrno>
#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void Require(bool condition) {
    if (!condition)
        std::abort();
}

void CheckFormat(double value) {
    char text[RealTextSize];
    FormatReal(value, text);
    size_t length = std::strlen(text);
    Require(length <= size_t(FieldTextLength));
    if (length == 0)
        return;
    double back = DecimalToReal(text, length);
    Require(std::isfinite(back));
    if (std::isnan(value)) {
        Require(back == 0.0);
    } else if (std::isinf(value)) {
        Require(back == std::copysign(DBL_MAX, value));
    } else if (std::fabs(value) >= 1e18) {
        Require(back == value);
    } else {
        // Nine fraction digits, cut off after the small raise.
        Require(std::fabs(back - value) <= 2.5e-9 + std::fabs(value) * 1e-15);
    }
}

// Texts where the C library reads exactly what the grammar reads: no letters that start
// its own extensions, and no white space beyond what both skip.
bool PlainDecimal(const char* text) {
    for (const char* p = text; *p; ++p)
        if (std::strchr("xXiInNpP", *p) != nullptr)
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string input(reinterpret_cast<const char*>(data), size);
    const char* text = input.c_str();
    const std::string field(text, strnlen(text, FieldTextLength));

    int16_t integer = FieldInteger(text);
    size_t skip = field.find_first_not_of(" \t");
    if (skip != std::string::npos && !std::isspace(static_cast<unsigned char>(field[skip]))) {
        errno = 0;
        long long reference = std::strtoll(field.c_str() + skip, nullptr, 10);
        if (errno == 0)
            Require(integer == int16_t(uint16_t(uint64_t(reference))));
    }

    double real = FieldReal(text);
    Require(std::isfinite(real));
    if (PlainDecimal(field.c_str())) {
        double reference = std::strtod(field.c_str(), nullptr); // the "C" locale here
        Require(std::isinf(reference) ? real == std::copysign(DBL_MAX, reference)
                                      : real == reference);
    }
    CheckFormat(real);

    if (size >= sizeof(double)) {
        double raw;
        std::memcpy(&raw, data, sizeof raw);
        CheckFormat(raw);
    }
    return 0;
}
