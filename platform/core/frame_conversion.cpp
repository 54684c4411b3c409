#include "platform/core/frame_conversion.h"

#include <bit>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define PLIMORA_HAVE_VBMI_PATH 1
#endif

// The eight codes of a word are taken from its low byte up.
static_assert(std::endian::native == std::endian::little);

void BuildColourTable(const std::array<Rgb, 256>& colours, ColourTable* table) {
    for (size_t i = 0; i < 256; ++i) {
        const Rgb& c = colours[i];
        (*table)[i] = 0xFF000000u | (uint32_t(c.r) << 16) | (uint32_t(c.g) << 8) | c.b;
    }
}

namespace {

// An 8-bit level in the bits of a contiguous mask, rounded to the nearest step.
uint32_t Scaled(BYTE level, uint32_t mask) {
    if (mask == 0) {
        return 0;
    }
    const int shift = std::countr_zero(mask);
    const uint32_t top = mask >> shift;
    return uint32_t((uint64_t(level) * top + 127) / 255) << shift;
}

} // namespace

void BuildMaskedColourTable(const std::array<Rgb, 256>& colours, uint32_t redMask,
                            uint32_t greenMask, uint32_t blueMask, bool swapBytes,
                            ColourTable* table) {
    for (size_t i = 0; i < 256; ++i) {
        const Rgb& c = colours[i];
        const uint32_t pixel =
            Scaled(c.r, redMask) | Scaled(c.g, greenMask) | Scaled(c.b, blueMask);
        (*table)[i] = swapBytes ? __builtin_bswap32(pixel) : pixel;
    }
}

void ConvertCodesToPixelsPlain(const uint8_t* codes, size_t count, const ColourTable& table,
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

namespace {

#ifdef PLIMORA_HAVE_VBMI_PATH

// The same look-up, 64 codes at a time, where the processor has byte permutes over
// two registers (AVX-512 VBMI): the table is held as three planes of 256 bytes (blue,
// green, red) in registers, each code picks its byte from each plane, and the planes
// are interleaved into pixels. A scalar look-up is bound by one store per pixel; this
// one by memory.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void
ConvertVbmi(const uint8_t* codes, size_t count, const uint32_t* t, uint32_t* pixels) {
    alignas(64) uint8_t planes[3][256];
    for (int i = 0; i < 256; ++i) {
        planes[0][i] = uint8_t(t[i]);
        planes[1][i] = uint8_t(t[i] >> 8);
        planes[2][i] = uint8_t(t[i] >> 16);
    }
    __m512i plane[3][4];
    for (int p = 0; p < 3; ++p) {
        for (int q = 0; q < 4; ++q) {
            plane[p][q] = _mm512_load_si512(planes[p] + 64 * q);
        }
    }
    // The unpacking below interleaves within 128-bit lanes; the codes are put in the
    // order that makes its four results come out as consecutive runs of 16 pixels:
    // byte p of lane j holds code 16 * (p / 4) + 4 * j + p % 4.
    alignas(64) uint8_t order[64];
    for (int j = 0; j < 4; ++j) {
        for (int p = 0; p < 16; ++p) {
            order[16 * j + p] = uint8_t(16 * (p / 4) + 4 * j + p % 4);
        }
    }
    const __m512i reorder = _mm512_load_si512(order);
    const __m512i opaque = _mm512_set1_epi8(char(0xFF));
    size_t i = 0;
    for (; i + 64 <= count; i += 64) {
        // (The zero-masking form: the plain one trips a false warning in some compilers.)
        __m512i index =
            _mm512_maskz_permutexvar_epi8(~__mmask64(0), reorder, _mm512_loadu_si512(codes + i));
        __mmask64 upper = _mm512_movepi8_mask(index); // codes 128 .. 255
        __m512i byte[3];
        for (int p = 0; p < 3; ++p) {
            __m512i low = _mm512_permutex2var_epi8(plane[p][0], index, plane[p][1]);
            __m512i high = _mm512_permutex2var_epi8(plane[p][2], index, plane[p][3]);
            byte[p] = _mm512_mask_blend_epi8(upper, low, high);
        }
        __m512i bgLow = _mm512_unpacklo_epi8(byte[0], byte[1]);
        __m512i bgHigh = _mm512_unpackhi_epi8(byte[0], byte[1]);
        __m512i raLow = _mm512_unpacklo_epi8(byte[2], opaque);
        __m512i raHigh = _mm512_unpackhi_epi8(byte[2], opaque);
        _mm512_storeu_si512(pixels + i, _mm512_unpacklo_epi16(bgLow, raLow));
        _mm512_storeu_si512(pixels + i + 16, _mm512_unpackhi_epi16(bgLow, raLow));
        _mm512_storeu_si512(pixels + i + 32, _mm512_unpacklo_epi16(bgHigh, raHigh));
        _mm512_storeu_si512(pixels + i + 48, _mm512_unpackhi_epi16(bgHigh, raHigh));
    }
    for (; i < count; ++i) {
        pixels[i] = t[codes[i]];
    }
}

bool IsOpaque(const ColourTable& table) {
    uint32_t all = 0xFF000000u;
    for (uint32_t entry : table) {
        all &= entry;
    }
    return all == 0xFF000000u;
}

bool HaveVbmi() {
    static const bool have = __builtin_cpu_supports("avx512f") &&
                             __builtin_cpu_supports("avx512bw") &&
                             __builtin_cpu_supports("avx512vbmi");
    return have;
}

#endif

} // namespace

bool ConversionPathRuns(ConversionPath path) {
    switch (path) {
    case ConversionPath::Plain:
        return true;
    case ConversionPath::Vbmi:
#ifdef PLIMORA_HAVE_VBMI_PATH
        return HaveVbmi();
#else
        return false;
#endif
    }
    return false;
}

void ConvertCodesToPixelsBy(ConversionPath path, const uint8_t* codes, size_t count,
                            const ColourTable& table, uint32_t* pixels) {
#ifdef PLIMORA_HAVE_VBMI_PATH
    // The planes hold blue, green and red only: the alpha byte is put back as 0xFF, so
    // the permutes give the table's entries only where every one of them is opaque
    // (BuildColourTable makes them so; checking costs 256 loads against millions).
    if (path == ConversionPath::Vbmi && count >= 64 && HaveVbmi() && IsOpaque(table)) {
        ConvertVbmi(codes, count, table.data(), pixels);
        return;
    }
#else
    (void)path;
#endif
    ConvertCodesToPixelsPlain(codes, count, table, pixels);
}

void ConvertCodesToPixels(const uint8_t* codes, size_t count, const ColourTable& table,
                          uint32_t* pixels) {
    const ConversionPath fastest =
        ConversionPathRuns(ConversionPath::Vbmi) ? ConversionPath::Vbmi : ConversionPath::Plain;
    ConvertCodesToPixelsBy(fastest, codes, count, table, pixels);
}
