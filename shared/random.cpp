/*
 * Steps a 32-bit linear congruential state and returns its bits 16 to 30.
 */
#include "shared/random.h"

namespace {

uint32_t state = 1;

} // namespace

int16_t NextRandom() {
    state = state * 214013u + 2531011u; // modulo 2^32
    return int16_t((state >> 16) & 0x7FFF);
}

void SeedRandom(WORD seed) {
    state = seed;
}
