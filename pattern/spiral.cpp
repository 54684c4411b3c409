#include "pattern/spiral.h"

#include "palette/palette.h"
#include "shared/settings.h"

#include <cmath>
#include <cstdlib>

SpiralConstants PrepareSpiralConstants() {
    const double d = std::hypot(double(PatternState.HalfWidth), double(PatternState.HalfHeight));
    // d is at most the half-diagonal of a 16-bit client area, so the quotient fits 32
    // bits; the ring width is a 16-bit value like every length of the tile.
    const int16_t breaks = SaverSettings.NumBreaks;
    const int width = breaks != 0 ? int(d / breaks) : int(d) + 20;
    SpiralConstants c;
    c.RingWidth = int16_t(width);
    if (SaverSettings.Swirliness < 0) {
        c.DistanceWeight = -SaverSettings.Swirliness;
        c.ReverseColors = 1;
    } else {
        c.DistanceWeight = SaverSettings.Swirliness;
        c.ReverseColors = 0;
    }
    return c;
}

int16_t ReverseColorIndex(int16_t index) {
    return int16_t(PaletteState.ColorCount - index);
}

namespace {

// The palette index of a sum: one more than its whole part taken round the cycle of
// ColorCount - 1 indices. For a sum of 0 or more that is the plain remainder; a negative
// sum (a negative NumSwirls outweighing the distance) continues the same cycle
// downwards, and a sum past the 32-bit range is reduced exactly in extended precision,
// so every index lies in 1 .. ColorCount - 1. A sum that is not a number (non-finite
// settings) gives the first index.
int16_t IndexOfSum(long double t, int cycle) {
    long double whole = std::trunc(t);
    int rest;
    if (whole >= -2147483648.0L && whole < 2147483648.0L) {
        rest = int(int32_t(whole) % cycle);
    } else if (std::isfinite(whole)) {
        rest = int(std::fmod(whole, (long double)cycle));
    } else {
        return 1;
    }
    if (rest < 0)
        rest += cycle;
    return int16_t(rest + 1);
}

} // namespace

TilePixel ComputeTilePixel(int16_t scanX, int16_t scanY, const SpiralConstants& constants) {
    const PatternStateRecord& p = PatternState;
    const SaverSettingsRecord& s = SaverSettings;
    if (scanX == p.HalfWidth && scanY == p.HalfHeight)
        return TilePixel{1, scanX, scanY, 0};

    const int dx = scanX - p.HalfWidth, dy = scanY - p.HalfHeight;
    const double angle = std::atan2(double(dy), double(dx));
    const double r = std::hypot(double(dx), double(dy));
    const double e = s.Perspective ? std::sqrt(r) * 30.0 : r;

    // The sum in extended precision: with double intermediates (TwoPi × 235) ÷ TwoPi
    // comes out a hair below 235, and the row through the centre to the right would
    // take the index below its own.
    const int cycle = PaletteState.ColorCount > 1 ? PaletteState.ColorCount - 1 : 1;
    const long double t =
        (((long double)angle + TwoPi) * (long double)cycle / TwoPi) * (long double)s.NumSwirls +
        (long double)e * (long double)constants.DistanceWeight;
    int16_t index = IndexOfSum(t, cycle);
    if (constants.ReverseColors)
        index = ReverseColorIndex(index);

    // Rings always use the true distance. A ring width of 0 (more breaks than pixels of
    // half-diagonal) counts as rings one pixel wide, the narrowest that a pixel can tell.
    const int ringWidth = constants.RingWidth != 0 ? constants.RingWidth : 1;
    const int ring = int(r) / ringWidth;

    TilePixel pixel{0, scanX, scanY, index};
    if (ring % 2 != 0) {
        if (s.SplitLeftRight)
            pixel.DrawY = int16_t(p.TileHeight - 1 - scanY);
        if (s.SplitInOut)
            pixel.Color = ReverseColorIndex(pixel.Color);
    }
    return pixel;
}
