// The conversion of a framebuffer of codes into 32-bit pixels through the display's
// colour table: the hot path of showing the saver. The table and its builders, which the
// drivers use too, are platform/core/display_driver.h's. Internal to the platform layer.
#pragma once

#include "platform/core/display_driver.h"
#include "platform/core/emulated_display.h"

#include <array>
#include <cstddef>
#include <cstdint>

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
