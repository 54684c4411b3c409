// The colour that one palette code shows, as the picture files store it.
#pragma once

#include <cstdint>

struct CodeColour {
    uint8_t r, g, b;
};
