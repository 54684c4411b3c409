// The spiral colour function: for each pixel of the one tile, its palette index and
// the place in the tile where it is drawn. Arithmetic on the settings, the geometry and
// the palette size only.
#pragma once

#include <cstdint>

// The ten-digit value, not the exact 2π: it is both the offset added to the angle and
// the divisor, and the pattern's indices depend on it.
constexpr double TwoPi = 6.283185307;

struct SpiralConstants {
    int16_t RingWidth;     // pixels of true distance per ring
    double DistanceWeight; // |Swirliness|: indices per pixel of distance
    int16_t ReverseColors; // set when Swirliness is negative
};

struct TilePixel {
    int16_t Skip;  // set for the tile centre only: nothing is drawn
    int16_t DrawX; // column in the tile
    int16_t DrawY; // row in the tile, mirrored on an odd ring with SplitLeftRight
    int16_t Color; // palette index, 1 .. ColorCount - 1
};

SpiralConstants PrepareSpiralConstants();
TilePixel ComputeTilePixel(int16_t scanX, int16_t scanY, const SpiralConstants& constants);
// ColorCount - index: reverses the order of 1 .. ColorCount - 1.
int16_t ReverseColorIndex(int16_t index);
