// What a presenter sends to the display, counted for PLIMORA_PRESENT_STATS=1: once a
// second, one line on standard error with the frames presented and the bytes sent to
// the display server (or the graphics processor) in that second. Internal to the
// platform layer, which alone reads the variable.
#pragma once

#include <cstdint>
#include <string>

struct PresentCounts {
    uint64_t frames = 0;
    uint64_t bytes = 0;
};

// Whether the environment asks for the lines (PLIMORA_PRESENT_STATS=1); read once.
bool PresentStatsWanted();
// The line for one second: "present: cpu, 50 frames, 414720000 bytes".
std::string PresentStatsLine(const char* presenter, const PresentCounts& counts);

// Where a presenter counts what it sends: the presenter's name, then each frame's bytes,
// or (`newFrame` false) more of the same frame, on another output.
class FrameCounter {
  public:
    virtual ~FrameCounter() = default;
    virtual void SetPresenter(const char* presenter) = 0;
    virtual void Count(uint64_t bytes, bool newFrame = true) = 0;
};
