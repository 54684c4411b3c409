// The tile renderer: one drawing step rotates the palette by one entry and computes the
// next batch of tile pixels, copying each into every tile of the window.
#pragma once

#include "platform/types.h"

#include <cstdint>

// The text shown in place of the pattern on a display without the reserved palette.
extern const char PaletteNotice[];

// 500 ÷ XReps ÷ YReps, two 16-bit divisions; the caller guarantees neither count is 0.
int16_t PixelsPerStep();

// True once the scan has passed the tile's last row: the marker (or, without the
// reserved palette, the notice) is drawn, and later steps only rotate the palette.
bool TileComplete();

// One step on the saver window's device context (with the reserved palette, when it
// exists, selected and realised). Returns 0 when XReps or YReps is 0, having done
// nothing at all; 1 otherwise.
int16_t DrawPatternStep(HDC dc);
