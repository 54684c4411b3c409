// The reserved palette: built once from a bouncing colour walk when the saver window is
// created, rotated by one entry at every drawing step, released with the window.
#pragma once

#include "platform/gdi.h"
#include "platform/types.h"

#include <cstdint>

struct PaletteStateRecord {
    int16_t ColorCount = 236;       // entries of the reserved palette, at most 236
    int16_t DevicePaletteSize = 0;  // entries of the display's palette; 0 without one
    HGLOBAL PaletteBlock = nullptr; // the movable block that holds PaletteRecord
    LOGPALETTE* PaletteRecord = nullptr;
    HPALETTE PaletteHandle = nullptr; // null while no reserved palette exists
    int16_t CycleDirection = 2;       // 1 or 2; the space bar swaps them
    int16_t PaletteRealized = 0;      // set by the first drawing tick
};

// The walk's levels and steps, on the 0 .. 255 scale of the bounds.
struct ColorWalkRecord {
    double Red = 0, Green = 0, Blue = 0;
    double RedStep = 0, GreenStep = 0, BlueStep = 0;
};

extern PaletteStateRecord PaletteState;
extern ColorWalkRecord ColorWalk;

// Takes three draws for the walk, tests the display of the window and, when it has a
// palette of at least 32 entries, creates and realises the reserved palette.
void BuildPalette(HWND window);
void ReleasePalette();
// Rotates the entries by one: direction 2 moves every colour to the next lower index,
// 1 to the next higher; then hands all entries to the display.
void RotatePalette(int16_t direction);
