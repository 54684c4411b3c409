// Building and releasing the reserved palette.
#include "palette/palette.h"

#include "platform/memory.h"
#include "shared/random.h"
#include "shared/settings.h"

#include <algorithm>
#include <cmath>

PaletteStateRecord PaletteState;
ColorWalkRecord ColorWalk;

namespace {

constexpr int MaxColorCount = 236;

// The bounds and bands of one channel, and where its walk lives.
struct Channel {
    int16_t min, max;
    double bands;
    double* level;
    double* step;
};

// A level that has gone past Max is brought back by whole ranges until it is at most
// Max. The subtraction is repeated as such for any overshoot a sane step gives; an
// overshoot of many ranges (a huge band value) is reduced by the exact remainder, which
// gives the same level without a loop of that length.
double BackBelowMax(double level, double min, double max) {
    double range = max - min;
    if (level - max <= 64 * range) {
        do
            level -= range;
        while (level > max);
        return level;
    }
    double rest = std::fmod(level - max, range);
    return rest == 0 ? max : min + rest;
}

double BackAboveMin(double level, double min, double max) {
    double range = max - min;
    if (min - level <= 64 * range) {
        do
            level += range;
        while (level < min);
        return level;
    }
    double rest = std::fmod(min - level, range);
    return rest == 0 ? min : max - rest;
}

// One step of a channel's walk: move, and mirror an overshoot back into the bounds,
// turning the direction of travel. A channel whose maximum is not above its minimum
// (only a hand-edited profile gives one) has no range to walk: it holds its minimum.
void WalkStep(double& level, double& step, double min, double max) {
    if (!(max > min) || !std::isfinite(level)) {
        level = min;
        return;
    }
    level += step;
    if (level < min) {
        step = -step;
        level = 2 * min - level;
        if (level > max)
            level = BackBelowMax(level, min, max);
    }
    if (level > max) {
        step = -step;
        level = 2 * max - level;
        if (level < min)
            level = BackAboveMin(level, min, max);
    }
}

// A level as a colour byte; bounds outside 0 .. 255 can only come from a hand-edited
// profile, and their levels take the nearest byte.
BYTE LevelByte(double level) {
    return BYTE(std::clamp(level, 0.0, 255.0));
}

// The device test: how many entries the display's palette has, and how many of them
// the reserved palette may take.
void TestDevice(HWND window) {
    HDC dc = GetDC(window);
    if (GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE) {
        PaletteState.DevicePaletteSize = int16_t(GetDeviceCaps(dc, SIZEPALETTE));
        if (PaletteState.DevicePaletteSize > 31)
            PaletteState.ColorCount = int16_t(PaletteState.DevicePaletteSize - 1);
        if (PaletteState.ColorCount > MaxColorCount)
            PaletteState.ColorCount = MaxColorCount;
    } else {
        PaletteState.DevicePaletteSize = 0;
    }
    ReleaseDC(window, dc);
}

// Frees what a failed build obtained, so that the saver goes on as on a display
// without a palette: no block, no record, no handle.
void DropBlock() {
    if (PaletteState.PaletteRecord)
        GlobalUnlock(PaletteState.PaletteBlock);
    GlobalFree(PaletteState.PaletteBlock);
    PaletteState.PaletteBlock = nullptr;
    PaletteState.PaletteRecord = nullptr;
}

} // namespace

void BuildPalette(HWND window) {
    const SaverSettingsRecord& s = SaverSettings;
    Channel channels[3] = {
        {s.RedMin, s.RedMax, s.RedBands, &ColorWalk.Red, &ColorWalk.RedStep},
        {s.GreenMin, s.GreenMax, s.GreenBands, &ColorWalk.Green, &ColorWalk.GreenStep},
        {s.BlueMin, s.BlueMax, s.BlueBands, &ColorWalk.Blue, &ColorWalk.BlueStep},
    };
    // Start levels: one draw per channel whatever the bounds, so that the randomizer
    // always sees the same draws. The difference and the remainder are 16-bit: bounds
    // more than 32767 apart take the remainder by the wrapped difference, which is never
    // 0 while the maximum is above the minimum, and the level still lies between them.
    // A channel without a range holds its minimum.
    for (Channel& c : channels) {
        const int16_t range = int16_t(c.max - c.min);
        const int16_t draw = NextRandom();
        *c.level = c.max > c.min ? double(int16_t(draw % range + c.min)) : double(c.min);
    }
    // Steps, from the count before the device test. A step that is not a number (huge
    // or non-finite bands) would carry the level nowhere sensible: it counts as 0.
    for (Channel& c : channels) {
        double step = (double(int(c.max) - int(c.min)) / PaletteState.ColorCount) * 2.0 * c.bands;
        *c.step = std::isfinite(step) ? step : 0.0;
    }

    TestDevice(window);
    if (PaletteState.ColorCount > PaletteState.DevicePaletteSize)
        return;

    const int count = PaletteState.ColorCount;
    PaletteState.PaletteBlock = GlobalAlloc(GMEM_MOVEABLE, DWORD((count + 2) * 4));
    PaletteState.PaletteRecord = static_cast<LOGPALETTE*>(GlobalLock(PaletteState.PaletteBlock));
    if (!PaletteState.PaletteRecord) {
        DropBlock();
        return;
    }
    LOGPALETTE* record = PaletteState.PaletteRecord;
    record->palVersion = 0x0300;
    record->palNumEntries = WORD(count);
    PALETTEENTRY* entries = record->palPalEntry;
    for (int k = 0; k < count; ++k) {
        for (Channel& c : channels)
            WalkStep(*c.level, *c.step, c.min, c.max);
        entries[k] = PALETTEENTRY{LevelByte(ColorWalk.Red), LevelByte(ColorWalk.Green),
                                  LevelByte(ColorWalk.Blue), PC_RESERVED};
    }

    PaletteState.PaletteHandle = CreatePalette(record);
    if (!PaletteState.PaletteHandle) {
        DropBlock();
        return;
    }
    HDC dc = GetDC(window);
    HPALETTE previous = SelectPalette(dc, PaletteState.PaletteHandle, 0);
    RealizePalette(dc);
    SelectPalette(dc, previous, 0);
    ReleaseDC(window, dc);
}

void ReleasePalette() {
    if (PaletteState.PaletteHandle) {
        DeleteObject(PaletteState.PaletteHandle);
        PaletteState.PaletteHandle = nullptr;
    }
    if (PaletteState.ColorCount <= PaletteState.DevicePaletteSize && PaletteState.PaletteBlock)
        DropBlock();
}
