/*
 * Feeds tables of field texts straight to the integer and real conversions, with no dialog open,
 * and compares the numbers that come back. Both read a leading number and give 0 where there is
 * none.
 */
#include "dialogs/field_conversion.h"

#include <gtest/gtest.h>

#include <cfloat>

namespace {

TEST(FieldConversion, IntegerOfAFieldsText) {
    struct Case {
        const char* text;
        int16_t value;
    };
    // The low 16 bits are read as signed: 70000 - 65536 = 4464, 65535 is -1. A sign has to touch
    // its digits.
    const Case cases[] = {
        {" 12x", 12},
        {"abc", 0},
        {"70000", 4464},
        {"-3", -3},
        {"\t+5", 5},
        {"65535", -1},
        {"32767", 32767},
        {"32768", -32768},
        {"", 0},
        {"- 1", 0},
        {"0000000000000000000000000012345", 12}, // the field's first 28 bytes
    };
    for (const Case& c : cases)
        EXPECT_EQ(FieldInteger(c.text), c.value) << c.text;
}

TEST(FieldConversion, RealOfAFieldsText) {
    struct Case {
        const char* text;
        double value;
    };
    // Only decimal forms count: "0x1A" stops after its 0.
    const Case cases[] = {
        {"-2.5", -2.5},
        {".5", 0.5},
        {" 9", 9.0},
        {"2.5e1", 25.0},
        {"abc", 0.0},
        {"inf", 0.0},
        {"nan", 0.0},
        {"0x1A", 0.0},
        {"1e999", DBL_MAX},
        {"-1e400", -DBL_MAX},
        {"0000000000000000000000000012345", 12.0},
        {"1.0000000000000000000000000e5", 1.0}, // the exponent lies past the 28th byte
    };
    for (const Case& c : cases)
        EXPECT_EQ(FieldReal(c.text), c.value) << c.text;
}

} // namespace
