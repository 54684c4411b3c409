// A window's surface on the emulated palette display, as the platform keeps it and as
// tests and the command-line tools read it (platform/display_testing.h): an 8-bit
// framebuffer of codes, each shown through the display's colour table, and the texts
// drawn on it.
#pragma once

#include "platform/types.h"

#include <cstdint>
#include <string>
#include <vector>

// A colour of the display's colour table.
struct Rgb {
    BYTE r, g, b;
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
