// The settings record and the pattern state: everything the user tunes, and the tile
// geometry with the renderer's scan position. One of each per process.
#pragma once

#include "platform/types.h"

#include <cstdint>

// Fields are named as their profile keys; the member initialisers are the values that
// stand when the profile has no entry, the one place of the defaults (the profile store
// reads them from here).
struct SaverSettingsRecord {
    // Pattern
    int16_t XReps = 8;          // tiles across
    int16_t YReps = 6;          // tiles down
    int16_t ReflectionMode = 1; // 0 plain, 1 mirrored, 2 mirrored with reversed colours
    double Swirliness = 9.0;    // indices per pixel of distance; negative reverses colours
    double NumSwirls = 3.0;     // spiral arms
    int16_t NumBreaks = 3;      // rings for the split options; 0 none
    int16_t SplitInOut = 1;
    int16_t SplitLeftRight = 0;
    int16_t Perspective = 0;
    int16_t Randomized = 0;
    int16_t Version = 0;
    // Palette
    int16_t RedMin = 0, GreenMin = 0, BlueMin = 0;
    int16_t RedMax = 255, GreenMax = 255, BlueMax = 255;
    double RedBands = 1.0, GreenBands = 1.0, BlueBands = 2.0;
    // Speed
    int16_t SpeedInterval = 20;  // drawing timer period, ms
    int16_t SpeedGroupSize = 12; // drawing steps per tick
};

// Tile geometry, derived once when the saver window is created, and the scan position
// that only the renderer advances. All in pixels.
struct PatternStateRecord {
    int16_t ClientWidth = 0, ClientHeight = 0;
    int16_t HalfWidth = 0, HalfHeight = 0;
    int16_t TileWidth = 0, TileHeight = 0;
    int16_t PairWidth = 0, PairHeight = 0;
    int16_t ScanX = 0, ScanY = 0;
};

extern SaverSettingsRecord SaverSettings;
extern PatternStateRecord PatternState;

// Sets the client size and every geometry field from it and the current XReps and
// YReps; the scan position is left alone. A tile count of 0 gives a geometry of 0
// (the renderer then draws nothing).
void DeriveTileGeometry(const RECT& client);
