// Plain types of the platform interface: handles, message parameters, colours,
// rectangles. Subsystems see only these; Qt types never cross the interface.
#pragma once

#include <cstdint>

using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using UINT = uint16_t;
using BOOL = int16_t;
// Word and long parameters are wide enough to carry a handle or a pointer on this
// desktop; the subsystems read only the parts the messages define (a 16-bit word,
// a 32-bit long, or its two halves).
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using COLORREF = uint32_t;

// Opaque handles: distinct types so that a palette can never be passed as a font.
struct HWND__;
struct HDC__;
struct HPALETTE__;
struct HFONT__;
struct HBRUSH__;
struct HGLOBAL__;
struct HINSTANCE__;
using HWND = HWND__*;
using HDC = HDC__*;
using HPALETTE = HPALETTE__*;
using HFONT = HFONT__*;
using HBRUSH = HBRUSH__*;
using HGLOBAL = HGLOBAL__*;
using HINSTANCE = HINSTANCE__*;

struct POINT {
    int16_t x;
    int16_t y;
};

struct RECT {
    int16_t left;
    int16_t top;
    int16_t right;
    int16_t bottom;
};

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using DLGPROC = BOOL (*)(HWND, UINT, WPARAM, LPARAM);

constexpr WORD LOWORD(uint32_t v) {
    return static_cast<WORD>(v & 0xFFFF);
}
constexpr WORD HIWORD(uint32_t v) {
    return static_cast<WORD>((v >> 16) & 0xFFFF);
}
constexpr uint32_t MAKELONG(WORD lo, WORD hi) {
    return uint32_t(lo) | (uint32_t(hi) << 16);
}

constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) {
    return COLORREF(r) | (COLORREF(g) << 8) | (COLORREF(b) << 16);
}
// A palette-index colour: high byte 1, the index in the low 16 bits.
constexpr COLORREF PALETTEINDEX(WORD i) {
    return 0x01000000u | i;
}
constexpr BYTE GetRValue(COLORREF c) {
    return BYTE(c & 0xFF);
}
constexpr BYTE GetGValue(COLORREF c) {
    return BYTE((c >> 8) & 0xFF);
}
constexpr BYTE GetBValue(COLORREF c) {
    return BYTE((c >> 16) & 0xFF);
}
