#include "platform/core/frame_conversion.h"

#include <bit>
#include <cstring>

// The eight codes of a word are taken from its low byte up.
static_assert(std::endian::native == std::endian::little);

void BuildColourTable(const std::array<Rgb, 256>& colours, ColourTable* table) {
    for (size_t i = 0; i < 256; ++i) {
        const Rgb& c = colours[i];
        (*table)[i] = 0xFF000000u | (uint32_t(c.r) << 16) | (uint32_t(c.g) << 8) | c.b;
    }
}

void ConvertCodesToPixels(const uint8_t* codes, size_t count, const ColourTable& table,
                          uint32_t* pixels) {
    const uint32_t* t = table.data();
    size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        uint64_t eight;
        std::memcpy(&eight, codes + i, sizeof eight);
        pixels[i + 0] = t[eight & 0xFF];
        pixels[i + 1] = t[(eight >> 8) & 0xFF];
        pixels[i + 2] = t[(eight >> 16) & 0xFF];
        pixels[i + 3] = t[(eight >> 24) & 0xFF];
        pixels[i + 4] = t[(eight >> 32) & 0xFF];
        pixels[i + 5] = t[(eight >> 40) & 0xFF];
        pixels[i + 6] = t[(eight >> 48) & 0xFF];
        pixels[i + 7] = t[eight >> 56];
    }
    for (; i < count; ++i) {
        pixels[i] = t[codes[i]];
    }
}
