// Writes a picture of palette codes as an 8-bit indexed PNG file, which replaces the
// file of that name only once it is complete (platform/file_replacement.h).
#pragma once

#include "tools/code_colour.h"

#include <cstdint>
#include <string>
#include <vector>

struct ReplacementFile;

// `codes` holds width x height bytes, row by row; `palette` the colour of every code.
// Answers false, with a reason in *error, when the file cannot be written.
bool WriteIndexedPng(const std::string& path, int width, int height,
                     const std::vector<uint8_t>& codes, const std::vector<CodeColour>& palette,
                     std::string* error);

// The same with an opacity for each code (0 transparent to 255 opaque), written as the
// picture's transparency chunk; codes beyond `alpha` are opaque.
bool WriteIndexedPng(const std::string& path, int width, int height,
                     const std::vector<uint8_t>& codes, const std::vector<CodeColour>& palette,
                     const std::vector<uint8_t>& alpha, std::string* error);

// The same into a replacement begun before (BeginReplacement), which is committed on
// success and abandoned on failure.
bool WriteIndexedPng(ReplacementFile* file, int width, int height,
                     const std::vector<uint8_t>& codes, const std::vector<CodeColour>& palette,
                     const std::vector<uint8_t>& alpha, std::string* error);

// A picture of 24-bit RGB pixels (`rgb` holds width x height x 3 bytes, row by row) into
// a replacement begun before, committed on success and abandoned on failure.
bool WriteRgbPng(ReplacementFile* file, int width, int height, const std::vector<uint8_t>& rgb,
                 std::string* error);
