// The show on the virtual clock: the saver window made at the options' size, run from
// its creation to its destruction, and recorded as the options ask (the GIF's frames as
// they fall due, the screen at the end, a frame presented at every refresh for
// --screen).
#pragma once

#include "tools/code_colour.h"
#include "tools/render_arguments.h"

#include <cstdint>
#include <string>
#include <vector>

struct GifStream;

enum class RunResult { Done, NoWindow, GifFailed, PresentFailed };

// What is written: the GIF stream (when open) frame by frame, and the last picture.
struct Recording {
    GifStream* gif;
    std::string* gifError;
    std::vector<uint8_t>* codes;
    std::vector<CodeColour>* colours;
};

// Runs the saver window from creation to destruction and records its show. A presenter
// that fails says why in *presentError.
RunResult RunSaver(const RenderOptions& options, const Recording& out, std::string* presentError);
