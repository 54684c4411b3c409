// The program's icon resource, as data: rows of palette digits (see icon.cpp).
#pragma once

#include <cstdint>

struct IconResource {
    int width;
    int height;
    const char* const* rows; // height rows of width characters: '0'-'f' or '.'
};

// The 16 colours as 0xAARRGGBB, indexed by the digits of the rows.
extern const uint32_t kIconPalette16[16];

// The colour index of a row's character: 0 to 15 for a digit, -1 for "." (transparent).
constexpr int IconDigitIndex(char digit) {
    return digit >= '0' && digit <= '9'   ? digit - '0'
           : digit >= 'a' && digit <= 'f' ? digit - 'a' + 10
                                          : -1;
}
extern const IconResource kIcon100;
