/*
 * Checks the text that FormatReal makes of doubles, using two tables that both go through the
 * Format helper. The first table pins the exact text of ordinary values, including rounding, signs
 * and values too small to show. The second takes huge and non-finite values and also passes each
 * non-empty text to DecimalToReal, so that writer and reader are held to the same form.
 */
#include "platform/text.h"
#include "settings/format_real.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace {

std::string Format(double v) {
    // The result is a std::string with its own characters, so it may outlive this local buffer.
    char text[RealTextSize];
    return FormatReal(v, text);
}

// The form has at most nine decimals, rounded, with no trailing zeros and no zero before the
// point: 2/3 gives ".666666667" and 0.9999999996 carries up to "1". Zero is "0", but 1e-12 rounds
// away to an empty text and -1e-12 leaves only its sign.
TEST(FormatReal, ExamplesOfTheTextForm) {
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {
        {9.0, "9"},
        {3.0, "3"},
        {12.5, "12.5"},
        {1.74, "1.74"},
        {100.0, "100"},
        {0.5, ".5"},
        {0.01, ".01"},
        {-2.25, "-2.25"},
        {-0.25, "-.25"},
        {0.0, "0"},
        {-0.0, "0"},
        {1.0 / 3.0, ".333333333"},
        {2.0 / 3.0, ".666666667"},
        {3.14159265358979, "3.141592654"},
        {0.9999999996, "1"},
        {123456.789, "123456.789"},
        {1e-9, ".000000001"},
        {1e-12, ""},
        {-1e-12, "-"},
        {0.29999999999, ".3"},
        {1.7399999999999999911, "1.74"},
        {10.1, "10.1"},
        {4194304.5, "4194304.5"}, // 2^22 + 0.5: the raise still shows
        {8388608.0, "8388608"},   // 2^23: the raise is lost, no point at all
    };
    for (const Case& c : cases)
        EXPECT_EQ(Format(c.value), c.text) << c.value;
}

// Magnitudes from 10^18 on, infinities and NaN: texts that fit the 28 bytes that the
// profile's read takes and read back as finite numbers; large finite values read back
// exactly.
TEST(FormatReal, HugeAndNonFiniteValuesStayNumbersThatFitARead) {
    struct Case {
        double value;
        const char* text;
        double readBack;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {1e18, "1e+18", 1e18},
        {-1e18, "-1e+18", -1e18},
        {123456789012345678901.0, "1.2345678901234568e+20", 123456789012345678901.0},
        {-1.2345678901234567e300, "-1.2345678901234567e+300", -1.2345678901234567e300},
        {DBL_MAX, "1.7976931348623157e+308", DBL_MAX},
        {inf, "1.7976931348623157e+308", DBL_MAX},
        {-inf, "-1.7976931348623157e+308", -DBL_MAX},
        {std::nan(""), "0", 0.0},
        {-std::nan(""), "0", 0.0},
        {5e-324, "", 0.0},
        {999999999999999872.0, "999999999999999872", 999999999999999872.0},
    };
    for (const Case& c : cases) {
        std::string text = Format(c.value);
        EXPECT_EQ(text, c.text) << c.value;
        EXPECT_LE(text.size(), 28u);
        // 5e-324 gives an empty text, which holds no number to read back.
        if (!text.empty()) {
            EXPECT_EQ(DecimalToReal(text.c_str(), text.size()), c.readBack) << text;
        }
    }
}

} // namespace
