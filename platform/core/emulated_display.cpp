/*
 * Holds the emulated display's pixels and its process-wide state: the device, the colour table and
 * the current text rasterizer. Surfaces store codes, not colours, so a palette change alters the
 * table alone and leaves every surface untouched. Pixel changes and colour changes therefore have
 * separate generation counters, and a presenter has to watch both.
 */
#include "platform/core/emulated_display.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdlib>

EmulatedSurface::EmulatedSurface(int width, int height)
    : width_(std::max(width, 0)), height_(std::max(height, 0)),
      codes_(size_t(width_) * size_t(height_), BlackCode), rowGenerations_(size_t(height_), 0) {}

void EmulatedSurface::Resize(int width, int height) {
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    codes_.assign(size_t(width_) * size_t(height_), BlackCode);
    texts_.clear();
    // Every row gets a generation newer than any before, so a presenter sends the whole surface
    // again.
    rowGenerations_.assign(size_t(height_), ++generation_);
}

void EmulatedSurface::Fill(const RECT& rect, uint8_t code) {
    int left = std::max<int>(rect.left, 0), right = std::min<int>(rect.right, width_);
    int top = std::max<int>(rect.top, 0), bottom = std::min<int>(rect.bottom, height_);
    // An empty or fully clipped rectangle leaves the generation alone; this also keeps the fill
    // count below positive.
    if (left >= right || top >= bottom)
        return;
    for (int y = top; y < bottom; ++y)
        std::fill_n(codes_.begin() + std::ptrdiff_t(size_t(y) * size_t(width_) + size_t(left)),
                    right - left, code);
    // One fill is one change shared by its rows, counted even if the codes were already the same.
    ++generation_;
    std::fill(rowGenerations_.begin() + top, rowGenerations_.begin() + bottom, generation_);
}

namespace {

// The recording rasterizer draws no pixels (the surface keeps the record of every
// text); it measures every character as half the font height wide, so that tests can
// tell where a text goes.
class RecordingRasterizer : public TextRasterizer {
  public:
    void Measure(const std::string& text, int fontHeight, BYTE, int* width, int* height) override {
        // Height 0 stands for 16 and a negative height counts by its size: "abc" at -13 measures
        // 18 by 13.
        int h = fontHeight == 0 ? 16 : std::abs(fontHeight);
        *width = int(text.size()) * std::max(h / 2, 1);
        *height = h;
    }
    void Draw(EmulatedSurface&, const DrawnText&) override {}
};

RecordingRasterizer recordingRasterizer;
TextRasterizer* rasterizer = &recordingRasterizer;

// The grey of fixed code 236 + k: k × 255 ÷ 19, rounded.
BYTE FixedGrey(int k) {
    // Adding 9, half of 19, before dividing rounds: k = 2 gives 519 / 19 = 27, where plain
    // division would give 26.
    return BYTE((k * 255 + 9) / 19);
}

std::array<Rgb, 256> InitialColours() {
    std::array<Rgb, 256> colours{};
    for (int k = 0; k < FixedCodeCount; ++k) {
        BYTE g = FixedGrey(k);
        colours[size_t(FirstFixedCode + k)] = Rgb{g, g, g};
    }
    return colours;
}

std::array<Rgb, 256> colours = InitialColours();
uint64_t colourGeneration = 0;

EmulatedDevice DeviceFromEnvironment() {
    EmulatedDevice device;
    int size = EmulatedDisplay::PaletteSizeFromText(std::getenv("PLIMORA_PALETTE_SIZE"));
    if (size >= 0)
        device.paletteSize = size;
    return device;
}

} // namespace

namespace EmulatedDisplay {

int PaletteSizeFromText(const char* text) {
    if (!text)
        return -1;
    char* end = nullptr;
    // strtol sets errno only on failure, so an old value must be cleared first. Empty text, "256x"
    // and out-of-range numbers all give -1.
    errno = 0;
    long size = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || errno != 0 || size < 0 || size > 32767)
        return -1;
    return int(size);
}

EmulatedDevice& Device() {
    // The environment is read once, at the first call.
    static EmulatedDevice device = DeviceFromEnvironment();
    return device;
}

const std::array<Rgb, 256>& Colours() {
    return colours;
}

uint64_t ColourGeneration() {
    return colourGeneration;
}

void SetColours(int first, int count, const Rgb* source) {
    // Clipping moves `begin` but not the source offset: first -2 with count 5 writes codes 0 to 2
    // from source[2] to source[4].
    int begin = std::max(first, 0), end = std::min(first + std::max(count, 0), FirstFixedCode);
    bool changed = false;
    for (int code = begin; code < end; ++code) {
        const Rgb& c = source[code - first];
        Rgb& cell = colours[size_t(code)];
        if (cell.r != c.r || cell.g != c.g || cell.b != c.b) {
            cell = c;
            changed = true;
        }
    }
    if (changed)
        ++colourGeneration;
}

void ResetColours() {
    colours = InitialColours();
    ++colourGeneration;
}

uint8_t NearestFixedCode(COLORREF colour) {
    // The grey nearest to (r, g, b) in RGB distance is the one nearest to their mean.
    int sum = GetRValue(colour) + GetGValue(colour) + GetBValue(colour);
    // Comparing three times the grey with the sum avoids dividing. Pure red has sum 255; grey 81
    // (243) beats 94 (282), giving code 242. A tie keeps the darker grey.
    int best = 0;
    for (int k = 1; k < FixedCodeCount; ++k)
        if (std::abs(3 * FixedGrey(k) - sum) < std::abs(3 * FixedGrey(best) - sum))
            best = k;
    return uint8_t(FirstFixedCode + best);
}

TextRasterizer& Rasterizer() {
    return *rasterizer;
}

void SetRasterizer(TextRasterizer* replacement) {
    // Only the pointer is kept, so a replacement must outlive its use here.
    rasterizer = replacement ? replacement : &recordingRasterizer;
}

} // namespace EmulatedDisplay
