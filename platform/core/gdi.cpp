// The device-context and palette service on the emulated display.
#include "platform/gdi.h"

#include "platform/core/emulated_display.h"
#include "platform/core/gdi_internal.h"
#include "platform/core/window_record.h"
#include "platform/display_testing.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

// Raster capabilities that the emulated device always has (block transfers, large
// bitmaps, device-independent bitmaps); the palette bit joins them on a palette device.
constexpr int AlwaysRasterCaps = 0x0001 | 0x0008 | 0x0080;
constexpr int BITSPIXEL = 12, PLANES = 14, NUMRESERVED = 106;

// Entries are kept as the caller gave them, however many; at most the first FirstFixedCode of them
// reach the display's colour table.
struct PaletteObject {
    std::vector<PALETTEENTRY> entries;
};

struct FontObject {
    int height = 0;
    BYTE pitchAndFamily = 0;
};

// A device context: which surface it draws on and what is selected into it. Contexts
// live in a fixed table, so that obtaining one per drawing tick allocates nothing; a
// handle carries its slot and a serial number, so a released handle is never taken for
// a later context in the same slot.
struct DeviceContext {
    bool inUse = false;
    // Never 0 while the slot is in use, so a null handle, which decodes to slot 0 and serial 0,
    // matches no context.
    uint32_t serial = 0;
    HWND window = nullptr;
    // Null for a context without a window and for one whose window has gone, so drawing calls test
    // it first.
    EmulatedSurface* surface = nullptr;
    HPALETTE palette = nullptr;
    HFONT font = nullptr;
    COLORREF textColour = RGB(0, 0, 0);
    COLORREF backColour = RGB(255, 255, 255);
};

// Must not exceed 256, since a handle keeps its slot in the low eight bits.
constexpr int ContextSlots = 64;
std::array<DeviceContext, ContextSlots> contexts;
uint32_t nextSerial = 1;

std::unordered_map<HPALETTE, PaletteObject> palettes;
std::unordered_map<HFONT, FontObject> fonts;
// Palettes and fonts share this counter. It starts above the stock handles (0xF000 to 0xF105), so
// a created object cannot be mistaken for a stock one.
uintptr_t nextObject = 0x10000;

// The default palette of every context: the twenty fixed colours.
HPALETTE const StockPalette = reinterpret_cast<HPALETTE>(uintptr_t(0xF000));
HFONT const StockFont = reinterpret_cast<HFONT>(uintptr_t(0xF010));
constexpr int StockFontHeight = 16;
constexpr BYTE StockFontPitch = VARIABLE_PITCH | 0x20; // variable pitch, sans serif
constexpr uintptr_t StockBrushBase = 0xF100;
constexpr int StockBrushCount = 6; // white, light grey, grey, dark grey, black, null

// The palette whose entries were last loaded into the colour table, entry k as code k. Null when
// none was realised, or once that palette is deleted.
HPALETTE realised = nullptr;
int realisedCount = 0; // its entries that have a code: at most the codes below the fixed ones
bool failNextCreatePalette = false;

// Splits a handle into slot and serial: 0x503 is slot 3, serial 5. The slot is checked before it
// indexes the table, and a free slot or another serial gives null, so callers need no other test
// of a handle.
DeviceContext* FindContext(HDC dc) {
    uintptr_t value = reinterpret_cast<uintptr_t>(dc);
    size_t slot = value & 0xFF;
    if (slot >= contexts.size())
        return nullptr;
    DeviceContext& c = contexts[slot];
    return c.inUse && c.serial == uint32_t(value >> 8) ? &c : nullptr;
}

// Values are not reused after a deletion, so a handle kept past DeleteObject finds nothing in the
// maps.
uintptr_t NewObjectHandle() {
    uintptr_t handle = nextObject;
    nextObject += 0x10;
    return handle;
}

COLORREF ColourOfCode(uint8_t code) {
    const Rgb& c = EmulatedDisplay::Colours()[code];
    return RGB(c.r, c.g, c.b);
}

COLORREF EntryColour(const PALETTEENTRY& e) {
    return RGB(e.peRed, e.peGreen, e.peBlue);
}

// The code that a palette-index colour writes through the context's palette: the index
// itself for the realised palette, a fixed colour for the default palette, and the
// nearest fixed colour of the entry for a palette that is not realised. An index past
// the palette's end names entry 0, as on the palette displays.
uint8_t CodeOfPaletteIndex(const DeviceContext& c, WORD index) {
    if (c.palette == StockPalette)
        return uint8_t(FirstFixedCode + (index < FixedCodeCount ? index : 0));
    // This cannot match by accident while nothing is realised: SelectPalette refuses null, so the
    // palette of a context in use is never null.
    if (c.palette == realised)
        return uint8_t(index < realisedCount ? index : 0);
    auto it = palettes.find(c.palette);
    if (it == palettes.end() || it->second.entries.empty())
        return BlackCode;
    const auto& entries = it->second.entries;
    return EmulatedDisplay::NearestFixedCode(
        EntryColour(entries[index < entries.size() ? index : 0]));
}

// Rewrites all the codes below the fixed ones, not just those the palette fills: two entries set
// codes 0 and 1 and the rest are cleared, so no colour of the palette realised before stays
// behind. The fixed codes are not touched.
void LoadColourTable(const PaletteObject& palette) {
    std::array<Rgb, FirstFixedCode> table{};
    size_t n = std::min<size_t>(palette.entries.size(), table.size());
    for (size_t k = 0; k < n; ++k) {
        const PALETTEENTRY& e = palette.entries[k];
        table[k] = Rgb{e.peRed, e.peGreen, e.peBlue};
    }
    EmulatedDisplay::SetColours(0, FirstFixedCode, table.data());
}

} // namespace

// The window and the in-use flag stay as they are, so the holder's later ReleaseDC with the same
// window still succeeds.
void ForgetWindowDeviceContexts(HWND window) {
    for (DeviceContext& c : contexts)
        if (c.inUse && c.window == window)
            c.surface = nullptr;
}

// Takes the first free slot. A null window gives a context without a surface, which can still
// answer capability and text-measuring calls; a window without a record fails before a slot is
// taken.
HDC GetDC(HWND window) {
    EmulatedSurface* surface = nullptr;
    if (window) {
        WindowRecord* record = FindWindowRecord(window);
        if (!record)
            return nullptr;
        surface = record->surface.get();
    }
    for (size_t slot = 0; slot < contexts.size(); ++slot) {
        DeviceContext& c = contexts[slot];
        if (c.inUse)
            continue;
        // Clears the colours and selections that the slot's last user left.
        c = DeviceContext{};
        c.inUse = true;
        c.serial = nextSerial++ & 0xFFFFFF;
        // The masked counter reaches 0 after 2^24 contexts; the next number is taken then, because
        // serial 0 would let a null handle match slot 0.
        if (c.serial == 0)
            c.serial = nextSerial++;
        c.window = window;
        c.surface = surface;
        c.palette = StockPalette;
        c.font = StockFont;
        return reinterpret_cast<HDC>((uintptr_t(c.serial) << 8) | slot);
    }
    return nullptr; // every context is taken: the caller gets none, as on a full display
}

// The window must be the one given to GetDC, null included; otherwise the context stays taken. The
// rest of the slot is left as it was until GetDC resets it.
int ReleaseDC(HWND window, HDC dc) {
    DeviceContext* c = FindContext(dc);
    if (!c || c->window != window)
        return 0;
    c->inUse = false;
    return 1;
}

int GetDeviceCaps(HDC dc, int index) {
    if (!FindContext(dc))
        return 0;
    // One number decides all the answers below: a size of 256 reports 8 bits per pixel and the
    // fixed codes as reserved, a size of 0 reports 24 bits and none reserved.
    int size = std::clamp(EmulatedDisplay::Device().paletteSize, 0, 32767);
    switch (index) {
    case RASTERCAPS:
        return AlwaysRasterCaps | (size > 0 ? RC_PALETTE : 0);
    case SIZEPALETTE:
        return size;
    case NUMRESERVED:
        return size > 0 ? FixedCodeCount : 0;
    case BITSPIXEL:
        return size > 0 ? 8 : 24;
    case PLANES:
        return 1;
    default:
        return 0;
    }
}

// Returns the colour that the display shows for the code written, which may differ from the colour
// asked for.
COLORREF SetPixel(HDC dc, int x, int y, COLORREF colour) {
    DeviceContext* c = FindContext(dc);
    // As unsigned numbers, negative coordinates become larger than any width or height, so one
    // comparison covers both ends.
    if (!c || !c->surface || unsigned(x) >= unsigned(c->surface->Width()) ||
        unsigned(y) >= unsigned(c->surface->Height()))
        return COLORREF(-1);
    // A top byte of 1 marks a palette index: 0x01000005 is index 5. Any other colour loses its top
    // byte and goes to the nearest fixed colour, even if the realised palette holds it exactly.
    uint8_t code = (colour >> 24) == 1 ? CodeOfPaletteIndex(*c, WORD(colour & 0xFFFF))
                                       : EmulatedDisplay::NearestFixedCode(colour & 0xFFFFFF);
    c->surface->SetCode(x, y, code);
    return ColourOfCode(code);
}

void FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
    DeviceContext* c = FindContext(dc);
    // A brush below the base wraps to a huge number and fails the range test with those above it.
    // Brush 0xF102 gives 2, hence grey 128; the limit of 5 also keeps the index inside the table
    // of greys.
    uintptr_t stock = reinterpret_cast<uintptr_t>(brush) - StockBrushBase;
    if (!c || !c->surface || !rect || stock >= StockBrushCount - 1)
        return; // also the null brush, which paints nothing
    static const BYTE greys[] = {255, 192, 128, 64, 0};
    BYTE g = greys[stock];
    c->surface->Fill(*rect, EmulatedDisplay::NearestFixedCode(RGB(g, g, g)));
}

HBRUSH GetStockObject(int object) {
    if (object < 0 || object >= StockBrushCount)
        return nullptr;
    return reinterpret_cast<HBRUSH>(StockBrushBase + uintptr_t(object));
}

// The entries are copied, so the caller may free its record afterwards. The record must really
// hold palNumEntries entries, as the count is taken on trust.
HPALETTE CreatePalette(const LOGPALETTE* record) {
    if (failNextCreatePalette) {
        failNextCreatePalette = false;
        return nullptr;
    }
    if (!record || record->palVersion != 0x0300 || record->palNumEntries == 0)
        return nullptr;
    PaletteObject palette;
    const PALETTEENTRY* entries = record->palPalEntry;
    palette.entries.assign(entries, entries + record->palNumEntries);
    HPALETTE handle = reinterpret_cast<HPALETTE>(NewObjectHandle());
    palettes.emplace(handle, std::move(palette));
    return handle;
}

// Changes how the context's palette indices are read, but not the display's colours; those wait
// for RealizePalette. Null therefore means a refusal, since a context always has a previous
// palette.
HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL) {
    DeviceContext* c = FindContext(dc);
    if (!c || (palette != StockPalette && !palettes.count(palette)))
        return nullptr;
    HPALETTE previous = c->palette;
    c->palette = palette;
    return previous;
}

UINT RealizePalette(HDC dc) {
    DeviceContext* c = FindContext(dc);
    if (!c)
        return 0;
    auto it = palettes.find(c->palette);
    if (it == palettes.end())
        return 0; // the default palette: its colours are the fixed ones
    // From here on, indices drawn through this palette are codes themselves, and any palette
    // realised before falls back to nearest fixed colours.
    realised = c->palette;
    realisedCount = std::min<int>(int(it->second.entries.size()), FirstFixedCode);
    LoadColourTable(it->second);
    return UINT(realisedCount);
}

BOOL AnimatePalette(HPALETTE palette, UINT first, UINT count, const PALETTEENTRY* entries) {
    auto it = palettes.find(palette);
    if (it == palettes.end() || !entries)
        return 0;
    auto& target = it->second.entries;
    // Clipped to the palette's end: first 250 and count 10 on 256 entries change at most 250 to
    // 255, from entries[0] to entries[5]. A first past the end changes nothing.
    size_t end = std::min<size_t>(size_t(first) + count, target.size());
    // Only reserved entries change in place; the others keep their colours.
    for (size_t k = first; k < end; ++k) {
        if (!(target[k].peFlags & PC_RESERVED))
            continue;
        const PALETTEENTRY& e = entries[k - first];
        target[k].peRed = e.peRed;
        target[k].peGreen = e.peGreen;
        target[k].peBlue = e.peBlue;
    }
    // Reloading the table recolours pixels already drawn, since the surface holds codes and not
    // colours.
    if (palette == realised)
        LoadColourTable(it->second);
    return 1;
}

BOOL DeleteObject(HPALETTE palette) {
    if (!palettes.erase(palette))
        return 0;
    // Contexts still holding the palette return to the default one, so none keeps a handle that is
    // no longer in the map.
    for (DeviceContext& c : contexts)
        if (c.inUse && c.palette == palette)
            c.palette = StockPalette;
    if (realised == palette) {
        realised = nullptr; // the colours stay on the display until another is realised
        realisedCount = 0;
    }
    return 1;
}

// Keeps the height and the pitch and family, which are all that measuring and drawing pass to the
// rasterizer.
HFONT CreateFont(int height, int, int, int, int, BYTE, BYTE, BYTE, BYTE, BYTE, BYTE, BYTE,
                 BYTE pitchAndFamily, const char*) {
    HFONT handle = reinterpret_cast<HFONT>(NewObjectHandle());
    fonts.emplace(handle, FontObject{height, pitchAndFamily});
    return handle;
}

HFONT SelectObject(HDC dc, HFONT font) {
    DeviceContext* c = FindContext(dc);
    if (!c || (font != StockFont && !fonts.count(font)))
        return nullptr;
    HFONT previous = c->font;
    c->font = font;
    return previous;
}

BOOL DeleteObject(HFONT font) {
    if (!fonts.erase(font))
        return 0;
    for (DeviceContext& c : contexts)
        if (c.inUse && c.font == font)
            c.font = StockFont;
    return 1;
}

namespace {

// The stock font has no entry in the map, so a failed search means the stock height and pitch.
FontObject SelectedFont(const DeviceContext& c) {
    auto it = fonts.find(c.font);
    return it == fonts.end() ? FontObject{StockFontHeight, StockFontPitch} : it->second;
}

} // namespace

DWORD GetTextExtent(HDC dc, const char* text, int count) {
    DeviceContext* c = FindContext(dc);
    if (!c || !text || count <= 0)
        return 0;
    FontObject font = SelectedFont(*c);
    int width = 0, height = 0;
    EmulatedDisplay::Rasterizer().Measure(std::string(text, size_t(count)), font.height,
                                          font.pitchAndFamily, &width, &height);
    // Width goes in the low word and height in the high one: 70 by 16 is 0x00100046. Without the
    // clamp, a width of 70000 would wrap to 4464.
    return MAKELONG(WORD(std::clamp(width, 0, 0xFFFF)), WORD(std::clamp(height, 0, 0xFFFF)));
}

COLORREF SetTextColor(HDC dc, COLORREF colour) {
    DeviceContext* c = FindContext(dc);
    if (!c)
        return COLORREF(-1);
    return std::exchange(c->textColour, colour);
}

COLORREF SetBkColor(HDC dc, COLORREF colour) {
    DeviceContext* c = FindContext(dc);
    if (!c)
        return COLORREF(-1);
    return std::exchange(c->backColour, colour);
}

BOOL ExtTextOut(HDC dc, int x, int y, UINT options, const RECT* rect, const char* text, UINT count,
                const int*) {
    DeviceContext* c = FindContext(dc);
    if (!c || (!text && count > 0))
        return 0;
    // A context without a surface reports success, though nothing is drawn or recorded.
    if (!c->surface)
        return 1;
    FontObject font = SelectedFont(*c);
    DrawnText drawn;
    drawn.text.assign(text ? text : "", count);
    drawn.x = x;
    drawn.y = y;
    // RECT holds 16-bit values, so the surface's size is capped: uncapped, a width of 40000 would
    // turn into -25536 and leave an empty clip.
    drawn.clip = (options & ETO_CLIPPED) && rect
                     ? *rect
                     : RECT{0, 0, int16_t(std::min(c->surface->Width(), 32767)),
                            int16_t(std::min(c->surface->Height(), 32767))};
    drawn.fontHeight = font.height;
    drawn.pitchAndFamily = font.pitchAndFamily;
    drawn.textColour = c->textColour;
    drawn.backColour = c->backColour;
    c->surface->RecordText(drawn);
    EmulatedDisplay::Rasterizer().Draw(*c->surface, drawn);
    return 1;
}

void GetClientRect(HWND window, RECT* rect) {
    if (!rect)
        return;
    WindowRecord* record = FindWindowRecord(window);
    *rect = record ? RECT{0, 0, record->clientWidth, record->clientHeight} : RECT{0, 0, 0, 0};
}

namespace DisplayTesting {

void FailNextCreatePalette() {
    failNextCreatePalette = true;
}

std::vector<PALETTEENTRY> PaletteEntries(HPALETTE palette) {
    auto it = palettes.find(palette);
    return it == palettes.end() ? std::vector<PALETTEENTRY>{} : it->second.entries;
}

HPALETTE RealisedPalette() {
    return realised;
}

int LivePalettes() {
    return int(palettes.size());
}

int LiveFonts() {
    return int(fonts.size());
}

int LiveDeviceContexts() {
    return int(std::count_if(contexts.begin(), contexts.end(),
                             [](const DeviceContext& c) { return c.inUse; }));
}

// Palettes, fonts and contexts are kept, so the live counts carry on across a reset.
void ResetPaletteService() {
    realised = nullptr;
    realisedCount = 0;
    failNextCreatePalette = false;
}

} // namespace DisplayTesting
