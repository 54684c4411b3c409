// Writes an animation of palette-code pictures as a GIF file, one frame at a time, so
// that only the frame being written is held in memory. Each frame covers the whole
// picture and carries its own 256-entry colour table; the animation loops forever.
//
// The frames go to a temporary file beside the destination, which takes the
// destination's name only when the last frame is written and flushed
// (platform/file_replacement.h): a failed or abandoned stream leaves no partial file
// behind, and an earlier file of that name stays as it was.
#pragma once

#include "platform/file_replacement.h"
#include "tools/code_colour.h"

#include <cstdint>
#include <string>
#include <vector>

struct GifFileType;

struct GifStream {
    GifFileType* gif = nullptr;
    ReplacementFile file;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> row;
};

// Creates the temporary file (refusing a destination that is not a regular file) and
// writes the header, the screen of width x height and
// the looping extension. Answers false, with a reason in *error, when it cannot.
bool OpenGifStream(const std::string& path, int width, int height, GifStream* stream,
                   std::string* error);

// Adds a frame: `codes` holds width x height bytes, row by row, `colours` the colour of
// every code (at most 256; codes beyond them show black); it is shown for
// `delayCentiseconds`. On failure the stream is abandoned.
bool WriteGifFrame(GifStream* stream, const std::vector<uint8_t>& codes,
                   const std::vector<CodeColour>& colours, int delayCentiseconds,
                   std::string* error);

// Ends the file and gives it the destination's name. On failure the stream is abandoned.
bool FinishGifStream(GifStream* stream, std::string* error);

// Closes the stream, if open, and removes its temporary file.
void AbandonGifStream(GifStream* stream);
