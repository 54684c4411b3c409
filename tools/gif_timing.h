// The animation's time line for a show of `length` ms at `fps` frames a second: frame k
// stands for the time from k * 1000 / fps to (k + 1) * 1000 / fps ms after the start of
// the recording (whole milliseconds, the clock's unit), for k = 0 .. N - 1 with
// N = length * fps / 1000 rounded to nearest (halves up), and at least one frame; the
// last frame reaches the end. Frame k starts at k * 100 / fps centiseconds rounded, the
// end at length / 10 rounded, so the delays add up to the length in the GIF's unit,
// without drift.
#pragma once

#include <cstdint>

// The most frames a second: browsers show delays shorter than 2 centiseconds as 10.
constexpr int64_t kMostFramesPerSecond = 50;

int64_t FrameCount(int64_t length, int fps);

// The end of frame k's time, in ms from the start of the recording.
int64_t FrameEndMs(int64_t frame, int64_t length, int fps);

// The delay of a frame that is not the last, which does not depend on the length.
int InnerFrameDelayCentiseconds(int64_t frame, int fps);

// The delay of any frame, the last one included.
int FrameDelayCentiseconds(int64_t frame, int64_t length, int fps);
