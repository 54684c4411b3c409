// The program's icon resource, as data: rows of palette digits. The rows are made at build
// time from the drawn icon (resources/plimora.svg, see cmake/Icon.cmake).
#pragma once

#include "platform/resource_tables.h"

#include <cstdint>

// The 16 colours of the classic desktop palette as 0xAARRGGBB, indexed by the digits of
// the rows.
inline constexpr uint32_t kIconPalette16[16] = {
    0xFF000000, 0xFF800000, 0xFF008000, 0xFF808000, 0xFF000080, 0xFF800080, 0xFF008080, 0xFFC0C0C0,
    0xFF808080, 0xFFFF0000, 0xFF00FF00, 0xFFFFFF00, 0xFF0000FF, 0xFFFF00FF, 0xFF00FFFF, 0xFFFFFFFF,
};

// Icon 100, the window class icon: 32 x 32 pixels.
constexpr int kIcon100Size = 32;
extern const char* const kIcon100Rows[kIcon100Size];

extern const IconResource kIcon100;
