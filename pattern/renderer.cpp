#include "pattern/renderer.h"

#include "palette/palette.h"
#include "pattern/spiral.h"
#include "platform/gdi.h"
#include "shared/settings.h"
#include "shared/shell_state.h"

#include <cstring>

const char PaletteNotice[] = "Plimora only works in 256 color paletted display modes.";

namespace {

// The copy passes of the reflection modes. Each pass walks its copies' origins from a
// first value in steps of a tile or of a pair of tiles, x in the outer loop, and places
// the tile pixel plainly or mirrored, in its colour or the reversed one.
enum Length : uint8_t { Zero, Tile, Pair };

struct CopyPass {
    Length firstX, stepX, firstY, stepY;
    bool mirrorX, mirrorY, reverse;
};

constexpr CopyPass PlainPasses[] = {
    {Zero, Tile, Zero, Tile, false, false, false},
};
constexpr CopyPass SymmetricPasses[] = {
    {Zero, Pair, Zero, Pair, false, false, false}, // A
    {Tile, Pair, Zero, Pair, true, false, false},  // B
    {Zero, Pair, Tile, Pair, false, true, false},  // C
    {Tile, Pair, Tile, Pair, true, true, false},   // D
};
constexpr CopyPass InAndOutPasses[] = {
    {Zero, Pair, Zero, Pair, false, false, false}, // A
    {Tile, Pair, Zero, Pair, true, false, true},   // B
    {Zero, Pair, Tile, Pair, false, true, true},   // C
    {Tile, Pair, Tile, Pair, true, true, false},   // D
};

struct PassList {
    const CopyPass* passes;
    int count;
};

// Indexed by ReflectionMode; any other mode writes nothing.
constexpr PassList ModePasses[] = {
    {PlainPasses, 1},
    {SymmetricPasses, 4},
    {InAndOutPasses, 4},
};

int LengthOf(Length length, int tile, int pair) {
    return length == Zero ? 0 : length == Tile ? tile : pair;
}

// Writes one computed pixel into every copy of the tile. Origins are walked in 32 bits
// so that they cannot wrap; a pass whose step is not positive (a tile or pair size of 0
// or less, from more tiles than half the client size) has no copies and writes nothing.
void WriteCopies(HDC dc, int x, int y, int16_t color) {
    const PatternStateRecord& p = PatternState;
    const int16_t mode = SaverSettings.ReflectionMode;
    if (mode < 0 || mode > 2)
        return;
    const PassList& list = ModePasses[mode];
    const COLORREF plain = PALETTEINDEX(WORD(color));
    const COLORREF reversed = PALETTEINDEX(WORD(ReverseColorIndex(color)));
    for (int k = 0; k < list.count; ++k) {
        const CopyPass& pass = list.passes[k];
        const int stepX = LengthOf(pass.stepX, p.TileWidth, p.PairWidth);
        const int stepY = LengthOf(pass.stepY, p.TileHeight, p.PairHeight);
        if (stepX <= 0 || stepY <= 0)
            continue;
        const int dx = pass.mirrorX ? p.TileWidth - 1 - x : x;
        const int dy = pass.mirrorY ? p.TileHeight - 1 - y : y;
        const COLORREF colour = pass.reverse ? reversed : plain;
        for (int xo = LengthOf(pass.firstX, p.TileWidth, p.PairWidth); xo < p.ClientWidth;
             xo += stepX)
            for (int yo = LengthOf(pass.firstY, p.TileHeight, p.PairHeight); yo < p.ClientHeight;
                 yo += stepY)
                SetPixel(dc, xo + dx, yo + dy, colour);
    }
}

// A white dot in a black frame two pixels wide at the middle of the block of whole
// tiles.
void DrawCompletionMarker(HDC dc) {
    const int16_t cx = int16_t(int16_t(PatternState.TileWidth * SaverSettings.XReps) / 2);
    const int16_t cy = int16_t(int16_t(PatternState.TileHeight * SaverSettings.YReps) / 2);
    for (int x = cx - 3; x <= cx + 3; ++x)
        for (int y = cy - 3; y <= cy + 3; ++y)
            SetPixel(dc, x, y, RGB(0, 0, 0));
    for (int x = cx - 1; x <= cx + 1; ++x)
        for (int y = cy - 1; y <= cy + 1; ++y)
            SetPixel(dc, x, y, RGB(255, 255, 255));
}

// The one-line notice, centred in the saver window, white on black.
void DrawNotice(HDC dc) {
    HFONT font =
        CreateFont(32, 0, 0, 0, FW_DONTCARE, 0, 0, 0, DEFAULT_CHARSET, OUT_TT_PRECIS,
                   CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, VARIABLE_PITCH | FF_ROMAN, nullptr);
    HFONT previous = SelectObject(dc, font);
    RECT client;
    GetClientRect(SaverWindow, &client);
    const int16_t cx = int16_t((client.left + client.right) / 2);
    const int16_t cy = int16_t((client.top + client.bottom) / 2);
    const int length = int(std::strlen(PaletteNotice));
    const DWORD extent = GetTextExtent(dc, PaletteNotice, length);
    const WORD halfW = WORD(LOWORD(extent) / 2), halfH = WORD(HIWORD(extent) / 2);
    RECT text{int16_t(cx - halfW), int16_t(cy - halfH), int16_t(cx + halfW), int16_t(cy + halfH)};
    SetTextColor(dc, RGB(255, 255, 255));
    SetBkColor(dc, RGB(0, 0, 0));
    ExtTextOut(dc, text.left, text.top, ETO_CLIPPED, &text, PaletteNotice, UINT(length), nullptr);
    SelectObject(dc, previous);
    DeleteObject(font);
}

} // namespace

int16_t PixelsPerStep() {
    return int16_t(int16_t(500 / SaverSettings.XReps) / SaverSettings.YReps);
}

bool TileComplete() {
    return PatternState.ScanY >= 2 * int(PatternState.HalfHeight);
}

int16_t DrawPatternStep(HDC dc) {
    const SaverSettingsRecord& s = SaverSettings;
    PatternStateRecord& p = PatternState;
    if (s.XReps == 0 || s.YReps == 0)
        return 0;
    const int16_t pixels = PixelsPerStep();
    const SpiralConstants constants = PrepareSpiralConstants();
    // The scan ends in 32 bits: a tile height of 0 or less is complete from the start.
    const int rowEnd = 2 * int(p.HalfHeight), columnEnd = 2 * int(p.HalfWidth);

    if (PaletteState.PaletteHandle) {
        RotatePalette(PaletteState.CycleDirection);
    } else if (p.ScanY < rowEnd) {
        DrawNotice(dc);
        p.ScanY = int16_t(rowEnd);
    }
    if (p.ScanY >= rowEnd)
        return 1;

    for (int n = 0; n < pixels; ++n) {
        const TilePixel pixel = ComputeTilePixel(p.ScanX, p.ScanY, constants);
        if (!pixel.Skip)
            WriteCopies(dc, pixel.DrawX, pixel.DrawY, pixel.Color);
        // A tile width of 0 or less makes every pixel the last of its row, so the scan
        // still ends after 2 × HalfHeight pixels.
        if (++p.ScanX >= columnEnd) {
            p.ScanX = 0;
            if (++p.ScanY >= rowEnd) {
                DrawCompletionMarker(dc);
                return 1;
            }
        }
    }
    return 1;
}
