// The emulated display as tests and the command-line tools drive it: the device's
// palette size, windows with a drawing surface, what has been drawn, the colour table,
// and failures of the next allocation. The system's own code never includes this.
#pragma once

#include "platform/display_surface.h"
#include "platform/gdi.h"

#include <array>
#include <cstdint>
#include <vector>

namespace DisplayTesting {

// Palette size of the emulated device; 0 makes it not palette-based. Values outside
// 0 .. 32767 are brought to the nearer end.
void SetPaletteSize(int size);
// Default device (256 entries), initial colour table, no realised palette, no pending
// failures. Objects made before stay valid.
void Reset();

// A window with a surface of the given size, all black, for GetDC and GetClientRect.
HWND CreateSurfaceWindow(int width, int height);
void DestroySurfaceWindow(HWND window);
// The window's surface, or null.
const EmulatedSurface* Surface(HWND window);

const std::array<Rgb, 256>& Colours();
// The entries of a palette (empty for an unknown handle).
std::vector<PALETTEENTRY> PaletteEntries(HPALETTE palette);
// The palette whose entries the colour table shows, or null.
HPALETTE RealisedPalette();

// The next GlobalAlloc, or the next CreatePalette, fails once.
void FailNextGlobalAlloc();
void FailNextCreatePalette();

// The size in bytes of a memory block; 0 for an unknown handle.
DWORD BlockSize(HGLOBAL block);

// Objects alive now, to show that what was made is also released.
int LivePalettes();
int LiveFonts();
int LiveBlocks();
int LiveDeviceContexts();

} // namespace DisplayTesting
