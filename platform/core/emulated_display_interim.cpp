// INTERIM, until the display core lands on this branch: the few parts of the emulated
// display that the window side needs to build and run (a surface, the colour table, a
// device context of a window and the black fill of the background erase). Remove this
// file when merging the display core, which defines all of these.

#include "platform/core/emulated_display.h"
#include "platform/core/window_record.h"
#include "platform/gdi.h"

#include <algorithm>

EmulatedSurface::EmulatedSurface(int width, int height)
    : width_(std::max(width, 0)), height_(std::max(height, 0)),
      codes_(size_t(width_) * size_t(height_), 236) {}

void EmulatedSurface::SetCode(int x, int y, uint8_t code) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        return;
    }
    codes_[size_t(y) * size_t(width_) + size_t(x)] = code;
    ++generation_;
}

void EmulatedSurface::Fill(const RECT& rect, uint8_t code) {
    int left = std::max<int>(rect.left, 0), top = std::max<int>(rect.top, 0);
    int right = std::min<int>(rect.right, width_), bottom = std::min<int>(rect.bottom, height_);
    for (int y = top; y < bottom; ++y) {
        std::fill_n(codes_.begin() + ptrdiff_t(size_t(y) * size_t(width_) + size_t(left)),
                    std::max(right - left, 0), code);
    }
    ++generation_;
}

namespace {

class RecordingRasterizer : public TextRasterizer {
  public:
    void Measure(const std::string& text, int fontHeight, BYTE, int* width, int* height) override {
        *width = int(text.size()) * fontHeight / 2;
        *height = fontHeight;
    }
    void Draw(EmulatedSurface& surface, const DrawnText& text) override {
        surface.RecordText(text);
    }
};

RecordingRasterizer recording;
TextRasterizer* rasterizer = &recording;

std::array<Rgb, 256> MakeColours() {
    std::array<Rgb, 256> colours{};
    for (int i = 0; i < 20; ++i) {
        BYTE level = BYTE(i * 255 / 19);
        colours[size_t(236 + i)] = Rgb{level, level, level};
    }
    return colours;
}

} // namespace

namespace EmulatedDisplay {
EmulatedDevice& Device() {
    static EmulatedDevice device;
    return device;
}
const std::array<Rgb, 256>& Colours() {
    static std::array<Rgb, 256> colours = MakeColours();
    return colours;
}
uint64_t ColourGeneration() {
    return 0;
}
TextRasterizer& Rasterizer() {
    return *rasterizer;
}
void SetRasterizer(TextRasterizer* r) {
    rasterizer = r != nullptr ? r : &recording;
}
} // namespace EmulatedDisplay

HDC GetDC(HWND window) {
    WindowRecord* record = FindWindowRecord(window);
    return record != nullptr && record->surface ? reinterpret_cast<HDC>(record->surface.get())
                                                : nullptr;
}

int ReleaseDC(HWND, HDC dc) {
    return dc != nullptr ? 1 : 0;
}

HBRUSH GetStockObject(int object) {
    return object == BLACK_BRUSH ? reinterpret_cast<HBRUSH>(uintptr_t(0x10 + BLACK_BRUSH))
                                 : nullptr;
}

void FillRect(HDC dc, const RECT* rect, HBRUSH) {
    if (dc != nullptr && rect != nullptr) {
        reinterpret_cast<EmulatedSurface*>(dc)->Fill(*rect, 236);
    }
}
