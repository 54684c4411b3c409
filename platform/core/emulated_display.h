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

// The device the layer pretends to be: palette-based with a palette of `paletteSize`
// entries, or not palette-based when paletteSize is 0.
struct EmulatedDevice {
    int paletteSize = 256;
};

// A text drawn on a surface, as recorded for tests and drawn by the text rasterizer.
struct DrawnText {
    std::string text; // ANSI bytes
    int x = 0, y = 0;
    RECT clip{};
    int fontHeight = 0;
    BYTE pitchAndFamily = 0;
    COLORREF textColour = 0, backColour = 0;
};

// Draws text into a surface; the memory implementation records only, the Qt side
// installs one that rasterises in a real font onto the fixed greys.
class TextRasterizer {
  public:
    virtual ~TextRasterizer() = default;
    // Width and height of the text in a font of the given height and pitch/family.
    virtual void Measure(const std::string& text, int fontHeight, BYTE pitchAndFamily, int* width,
                         int* height) = 0;
    virtual void Draw(class EmulatedSurface& surface, const DrawnText& text) = 0;
};

class EmulatedSurface {
  public:
    EmulatedSurface(int width, int height);
    int Width() const { return width_; }
    int Height() const { return height_; }
    const std::vector<uint8_t>& Codes() const { return codes_; }
    uint8_t Code(int x, int y) const { return codes_[size_t(y) * size_t(width_) + size_t(x)]; }
    void SetCode(int x, int y, uint8_t code); // clipped
    void Fill(const RECT& rect, uint8_t code);
    const std::vector<DrawnText>& Texts() const { return texts_; }
    void RecordText(const DrawnText& text) { texts_.push_back(text); }
    // Counts every change of the pixels, so that presentation repaints only on change.
    uint64_t Generation() const { return generation_; }

  private:
    int width_, height_;
    std::vector<uint8_t> codes_;
    std::vector<DrawnText> texts_;
    uint64_t generation_ = 0;
};

// The process's one display: the device description and the colour table of codes.
namespace EmulatedDisplay {
EmulatedDevice& Device();
const std::array<Rgb, 256>& Colours();
// Counts every change of the colour table.
uint64_t ColourGeneration();
TextRasterizer& Rasterizer();
void SetRasterizer(TextRasterizer* rasterizer); // null restores the recording one
} // namespace EmulatedDisplay
