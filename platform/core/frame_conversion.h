// The conversion of a framebuffer of codes into 32-bit pixels through the display's
// colour table: the hot path of showing the saver. Internal to the platform layer.
#pragma once

#include "platform/core/emulated_display.h"

#include <array>
#include <cstddef>
#include <cstdint>

using ColourTable = std::array<uint32_t, 256>;

// The table of 0xFFRRGGBB pixels (Qt's RGB32 layout) for the display's colours.
void BuildColourTable(const std::array<Rgb, 256>& colours, ColourTable* table);

// The table for 32-bit pixels of another layout: each channel scaled to the width of its
// mask (contiguous bits) and shifted into it, the bytes of each pixel reversed when
// `swapBytes` is set (a display whose byte order differs from this processor's). A
// mask of 0 leaves its channel out.
void BuildMaskedColourTable(const std::array<Rgb, 256>& colours, uint32_t redMask,
                            uint32_t greenMask, uint32_t blueMask, bool swapBytes,
                            ColourTable* table);

// pixels[i] = table[codes[i]] for i < count: one look-up per pixel, at the speed of
// memory. Where the processor has byte permutes (AVX-512 VBMI) and the table is opaque
// (as BuildColourTable makes it), the look-up runs 64 codes at a time; elsewhere it is
// the plain loop below. (Processors with AVX2 alone run the plain loop too: neither
// gathers nor byte shuffles over sixteen sub-tables beat it there.)
void ConvertCodesToPixels(const uint8_t* codes, size_t count, const ColourTable& table,
                          uint32_t* pixels);
// The portable loop: codes read eight at a time, one table load and store per pixel.
void ConvertCodesToPixelsPlain(const uint8_t* codes, size_t count, const ColourTable& table,
                               uint32_t* pixels);

// The ways of the look-up, so that tests and benchmarks can run each one explicitly.
enum class ConversionPath { Plain, Vbmi };
// Whether this build and processor run the path.
bool ConversionPathRuns(ConversionPath path);
// The look-up by the given path. A path that does not run here, or cannot take the
// table (the byte permutes need an opaque one), falls back to the plain loop.
void ConvertCodesToPixelsBy(ConversionPath path, const uint8_t* codes, size_t count,
                            const ColourTable& table, uint32_t* pixels);
