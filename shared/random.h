// The process's one pseudo-random generator: the colour walk and the randomizer draw
// from it, in that order, after the saver window seeds it.
#pragma once

#include "platform/types.h"

#include <cstdint>

// The next draw, 0 .. 32767.
int16_t NextRandom();
// Sets the state to the seed; the upper half of the state becomes 0.
void SeedRandom(WORD seed);
