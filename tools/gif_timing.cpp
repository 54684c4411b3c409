/*
 * Puts frames on a whole-centisecond time line and takes inner delays as differences of rounded
 * starts, so rounding errors do not add up.
 */
#include "tools/gif_timing.h"

#include <algorithm>

namespace {

int64_t FrameStartCentiseconds(int64_t frame, int fps) {
    // At 30 fps frames 1, 2 and 3 start at 3, 7 and 10, giving delays of 3, 4 and 3.
    return (frame * 200 + fps) / (2 * fps);
}

} // namespace

int64_t FrameCount(int64_t length, int fps) {
    return std::max<int64_t>(1, (length * fps * 2 + 1000) / 2000);
}

int64_t FrameEndMs(int64_t frame, int64_t length, int fps) {
    return frame + 1 == FrameCount(length, fps) ? length : (frame + 1) * 1000 / fps;
}

int InnerFrameDelayCentiseconds(int64_t frame, int fps) {
    return int(FrameStartCentiseconds(frame + 1, fps) - FrameStartCentiseconds(frame, fps));
}

int FrameDelayCentiseconds(int64_t frame, int64_t length, int fps) {
    if (frame + 1 < FrameCount(length, fps))
        return InnerFrameDelayCentiseconds(frame, fps);
    return int((length + 5) / 10 - FrameStartCentiseconds(frame, fps));
}
