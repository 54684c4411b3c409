// The program's icon resource, as data: rows of palette digits (see icon.cpp).
#pragma once

#include "platform/resource_tables.h"

#include <cstdint>

// The 16 colours as 0xAARRGGBB, indexed by the digits of the rows.
extern const uint32_t kIconPalette16[16];

extern const IconResource kIcon100;
