// The emulated palette display. Today's displays are not palette-based, so the layer
// keeps, for each window that the system paints into, an 8-bit framebuffer of codes,
// and one display colour table of 256 entries through which every surface is shown:
//   codes 0 .. ColorCount-1   the entries of the realised reserved palette
//   codes 236 .. 255          twenty fixed greys, black (236) to white (255)
// What a driver reads of it is platform/core/display_driver.h's; this is the rest, the
// display's own. Internal to the platform layer.
#pragma once

#include "platform/core/display_driver.h"
#include "platform/display_surface.h"
#include "platform/types.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The codes of the fixed colours: twenty greys from black to white. Codes below them
// belong to the realised palette.
constexpr int FirstFixedCode = 236;
constexpr int FixedCodeCount = 20;
constexpr uint8_t BlackCode = 236;
constexpr uint8_t WhiteCode = 255;

// The device the layer pretends to be: palette-based with a palette of `paletteSize`
// entries, or not palette-based when paletteSize is 0. At start-up the size comes from
// the environment variable PLIMORA_PALETTE_SIZE when it holds a number (0 .. 32767),
// otherwise it is 256.
struct EmulatedDevice {
    int paletteSize = 256;
};

// The process's one display: the device description and the colour table of codes (its
// colours read by Colours, display_driver.h).
namespace EmulatedDisplay {
EmulatedDevice& Device();
// The palette size that a setting text names (decimal, 0 .. 32767), or -1.
int PaletteSizeFromText(const char* text);
// Replaces the colours of codes first .. first + count - 1 (those below the fixed
// colours); the palette service calls it when a palette is realised or animated.
void SetColours(int first, int count, const Rgb* colours);
// Puts the colour table back as at start: black below the fixed greys.
void ResetColours();
// The text rasterizer installed (SetRasterizer, display_driver.h), or the recording one.
TextRasterizer& Rasterizer();
} // namespace EmulatedDisplay
