// The emulated palette display. Today's displays are not palette-based, so the layer
// keeps, for each window that the system paints into, an 8-bit framebuffer of codes,
// and one display colour table of 256 entries through which every surface is shown:
//   codes 0 .. ColorCount-1   the entries of the realised reserved palette
//   codes 236 .. 255          twenty fixed greys, black (236) to white (255)
// Internal to the platform layer.
#pragma once

#include "platform/types.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct Rgb {
    BYTE r, g, b;
};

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

// A text drawn on a surface, as recorded for tests and drawn by the text rasterizer.
struct DrawnText {
    std::string text; // ANSI bytes
    int x = 0, y = 0;
    RECT clip{}; // the clipping rectangle; the whole surface when the text is not clipped
    int fontHeight = 0;
    BYTE pitchAndFamily = 0;
    COLORREF textColour = 0, backColour = 0;
};

class EmulatedSurface;

// Draws text into a surface; the memory implementation records only, the Qt side
// installs one that rasterises in a real font onto the fixed greys.
class TextRasterizer {
  public:
    virtual ~TextRasterizer() = default;
    // Width and height of the text in a font of the given height and pitch/family.
    virtual void Measure(const std::string& text, int fontHeight, BYTE pitchAndFamily, int* width,
                         int* height) = 0;
    virtual void Draw(EmulatedSurface& surface, const DrawnText& text) = 0;
};

class EmulatedSurface {
  public:
    EmulatedSurface(int width, int height);
    int Width() const { return width_; }
    int Height() const { return height_; }
    const std::vector<uint8_t>& Codes() const { return codes_; }
    // Unchecked: x and y must lie inside the surface.
    uint8_t Code(int x, int y) const { return codes_[size_t(y) * size_t(width_) + size_t(x)]; }
    // Writes one code; a pixel outside the surface is clipped.
    void SetCode(int x, int y, uint8_t code) {
        if (unsigned(x) >= unsigned(width_) || unsigned(y) >= unsigned(height_))
            return;
        uint8_t& cell = codes_[size_t(y) * size_t(width_) + size_t(x)];
        if (cell != code) {
            cell = code;
            rowGenerations_[size_t(y)] = ++generation_;
        }
    }
    // Makes the surface anew at another size, all black; the object stays the same, so
    // that device contexts obtained before still draw on it.
    void Resize(int width, int height);
    // Fills the part of the rectangle (right and bottom exclusive) inside the surface.
    void Fill(const RECT& rect, uint8_t code);
    // The texts drawn since the surface was last cleared, the latest ones only: a text
    // drawn again and again (a frame-rate line) must not grow the record without end.
    const std::vector<DrawnText>& Texts() const { return texts_; }
    void RecordText(const DrawnText& text) {
        if (texts_.size() == MostTextsRecorded)
            texts_.erase(texts_.begin());
        texts_.push_back(text);
    }
    static constexpr size_t MostTextsRecorded = 64;
    void ClearTexts() { texts_.clear(); }
    // Counts every change of the pixels, so that presentation repaints only on change.
    uint64_t Generation() const { return generation_; }
    // The generation of the latest change in each row: a presenter that keeps the codes
    // (a texture) sends again only the rows changed after the generation it last sent,
    // a few rows a drawing tick, none once the tile is complete.
    uint64_t RowGeneration(int y) const { return rowGenerations_[size_t(y)]; }

  private:
    int width_, height_;
    std::vector<uint8_t> codes_;
    std::vector<uint64_t> rowGenerations_;
    std::vector<DrawnText> texts_;
    uint64_t generation_ = 0;
};

// The process's one display: the device description and the colour table of codes.
namespace EmulatedDisplay {
EmulatedDevice& Device();
// The palette size that a setting text names (decimal, 0 .. 32767), or -1.
int PaletteSizeFromText(const char* text);
const std::array<Rgb, 256>& Colours();
// Counts every change of the colour table.
uint64_t ColourGeneration();
// Replaces the colours of codes first .. first + count - 1 (those below the fixed
// colours); the palette service calls it when a palette is realised or animated.
void SetColours(int first, int count, const Rgb* colours);
// Puts the colour table back as at start: black below the fixed greys.
void ResetColours();
// The fixed grey nearest to an RGB colour.
uint8_t NearestFixedCode(COLORREF colour);
TextRasterizer& Rasterizer();
void SetRasterizer(TextRasterizer* rasterizer); // null restores the recording one
} // namespace EmulatedDisplay
