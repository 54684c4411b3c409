// Drawing and palettes: the device-context service of the platform layer, as the
// pattern, palette and saver subsystems rely on it. Behind it is the emulated palette
// display (platform/core/emulated_display.h).
#pragma once

#include "platform/types.h"

// GetDeviceCaps indices and the palette capability bit.
constexpr int RASTERCAPS = 38;
constexpr int SIZEPALETTE = 104;
constexpr int RC_PALETTE = 0x0100;

// Palette entry flag: the entry may be changed in place by AnimatePalette.
constexpr BYTE PC_RESERVED = 0x01;

struct PALETTEENTRY {
    BYTE peRed;
    BYTE peGreen;
    BYTE peBlue;
    BYTE peFlags;
};

// The palette record: version 0x0300, entry count, then the entries, little-endian,
// exactly as the palette block holds it.
struct LOGPALETTE {
    WORD palVersion;
    WORD palNumEntries;
    PALETTEENTRY palPalEntry[1];
};
static_assert(sizeof(PALETTEENTRY) == 4);

// ExtTextOut option: clip the text to the rectangle.
constexpr UINT ETO_CLIPPED = 0x0004;

// CreateFont parameters that the system uses.
constexpr int FW_DONTCARE = 0;
constexpr BYTE DEFAULT_CHARSET = 1;
constexpr BYTE OUT_TT_PRECIS = 4;
constexpr BYTE CLIP_DEFAULT_PRECIS = 0;
constexpr BYTE DEFAULT_QUALITY = 0;
constexpr BYTE VARIABLE_PITCH = 0x02;
constexpr BYTE FF_ROMAN = 0x10;

// Stock objects.
constexpr int BLACK_BRUSH = 4;

HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);
int GetDeviceCaps(HDC dc, int index);

// Writes one pixel. A palette-index colour writes that index of the realised palette;
// an RGB colour writes the nearest of the display's fixed colours. Pixels outside the
// surface are clipped. Returns the colour written.
COLORREF SetPixel(HDC dc, int x, int y, COLORREF colour);
void FillRect(HDC dc, const RECT* rect, HBRUSH brush);
HBRUSH GetStockObject(int object);

// A logical palette from a record in LOGPALETTE layout; null when it cannot be made.
HPALETTE CreatePalette(const LOGPALETTE* record);
HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL forceBackground);
UINT RealizePalette(HDC dc);
// Replaces entries first .. first + count - 1 of the palette; where the palette is the
// realised one, the colours on the display change at once.
BOOL AnimatePalette(HPALETTE palette, UINT first, UINT count, const PALETTEENTRY* entries);
BOOL DeleteObject(HPALETTE palette);

HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                 BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision,
                 BYTE clipPrecision, BYTE quality, BYTE pitchAndFamily, const char* faceName);
HFONT SelectObject(HDC dc, HFONT font);
BOOL DeleteObject(HFONT font);
// Width in the low word, height in the high word, of the text (ANSI bytes) in the
// selected font.
DWORD GetTextExtent(HDC dc, const char* text, int count);
COLORREF SetTextColor(HDC dc, COLORREF colour);
COLORREF SetBkColor(HDC dc, COLORREF colour);
BOOL ExtTextOut(HDC dc, int x, int y, UINT options, const RECT* rect, const char* text, UINT count,
                const int* spacing);

void GetClientRect(HWND window, RECT* rect);
