#include "tools/show_recording.h"

#include "app/entry.h"
#include "pattern/renderer.h"
#include "platform/clock_testing.h"
#include "platform/display_testing.h"
#include "platform/instance.h"
#include "platform/screen_testing.h"
#include "platform/window.h"
#include "saver/saver_window.h"
#include "shared/settings.h"
#include "shared/shell_state.h"
#include "shared/shell_strings.h"
#include "tools/gif_file.h"
#include "tools/gif_timing.h"

#include <algorithm>

namespace {

// The screen of the saver window now: its codes and the colour of every code.
bool TakePicture(std::vector<uint8_t>* codes, std::vector<CodeColour>* colours) {
    const EmulatedSurface* surface = DisplayTesting::Surface(SaverWindow);
    if (surface == nullptr)
        return false;
    *codes = surface->Codes();
    colours->clear();
    for (const Rgb& c : DisplayTesting::Colours())
        colours->push_back(CodeColour{c.r, c.g, c.b});
    return true;
}

// The virtual time of the show, in ms since the window was made, and its end: given by
// --from and --ms, or else found by looking at the tile after every drawing tick.
struct ShowClock {
    int64_t now = 0;
    int64_t from = 0;
    bool endKnown = false;
    int64_t end = 0;
    int64_t nextTick = 0;         // the next drawing tick after which the tile is looked at
    int16_t scanX = 0, scanY = 0; // the scan position at the last look
    bool presenting = false;      // a frame is presented at every refresh (--screen)
    std::string presentError;     // why presenting failed
};

// The refresh interval of the display that --screen's presenter shows on: 50 Hz.
constexpr int64_t kRefreshMs = 20;

// After a drawing tick: a tile that is complete, or whose scan did not move (the steps
// of a tick draw nothing, now and at every later tick), ends the show one drawing
// interval on.
void LookAtTile(ShowClock* clock) {
    const int64_t period = DrawingPeriod();
    const bool stalled = PatternState.ScanX == clock->scanX && PatternState.ScanY == clock->scanY;
    if (TileComplete() || stalled) {
        clock->endKnown = true;
        clock->end = std::max(clock->now + period, clock->from);
        return;
    }
    clock->scanX = PatternState.ScanX;
    clock->scanY = PatternState.ScanY;
    clock->nextTick = clock->now + period;
}

// The most the virtual clock is moved on at once.
constexpr int64_t kLongestAdvance = int64_t(1) << 30;

// Moves the show on to `time`, never past a known end and never back; returns early,
// true, when the end is found on the way. False when the window has gone.
bool AdvanceShow(ShowClock* clock, int64_t time) {
    while (clock->now < time) {
        int64_t to = std::min(time, clock->endKnown ? clock->end : clock->nextTick);
        if (to <= clock->now)
            return true;
        to = std::min(to, clock->now + (clock->presenting ? kRefreshMs : kLongestAdvance));
        const DWORD step = DWORD(to - clock->now);
        if (AdvanceVirtualClock(step) != step)
            return false; // the quit message: the window was destroyed
        clock->now = to;
        if (clock->presenting && !ScreenTesting::Present(SaverWindow, to, &clock->presentError))
            return false;
        if (!clock->endKnown && clock->now == clock->nextTick) {
            LookAtTile(clock);
            if (clock->endKnown)
                return true;
        }
    }
    return true;
}

RunResult WriteFrame(const Recording& out, const std::vector<uint8_t>& codes,
                     const std::vector<CodeColour>& colours, int delayCentiseconds) {
    return WriteGifFrame(out.gif, codes, colours, delayCentiseconds, out.gifError)
               ? RunResult::Done
               : RunResult::GifFailed;
}

// Records the show on the running saver window. While its end is not known, each frame
// is held back until the next one is due: the last frame's picture is taken at the end.
RunResult RecordShow(const RenderOptions& options, ShowClock* clock, const Recording& out) {
    const int fps = options.fps;
    std::vector<uint8_t> heldCodes;
    std::vector<CodeColour> heldColours;
    int64_t held = -1; // the frame held back, or -1
    int64_t frame = 0; // the next frame to take
    while (!clock->endKnown) {
        const int64_t due = out.gif != nullptr ? clock->from + (frame + 1) * 1000 / fps : INT64_MAX;
        if (!AdvanceShow(clock, due))
            return RunResult::NoWindow;
        if (clock->endKnown)
            break;
        // A frame whose successor is due before the end is not the last one.
        if (held >= 0 && WriteFrame(out, heldCodes, heldColours,
                                    InnerFrameDelayCentiseconds(held, fps)) != RunResult::Done)
            return RunResult::GifFailed;
        if (!TakePicture(&heldCodes, &heldColours))
            return RunResult::NoWindow;
        held = frame++;
    }
    const int64_t length = clock->end - clock->from;
    const int64_t frames = out.gif != nullptr ? FrameCount(length, fps) : 0;
    if (held >= 0) {
        if (held + 1 < frames) {
            if (WriteFrame(out, heldCodes, heldColours,
                           FrameDelayCentiseconds(held, length, fps)) != RunResult::Done)
                return RunResult::GifFailed;
        } else {
            frame = held; // the last frame: its picture is the one at the end
        }
    }
    for (; frame < frames; ++frame) {
        if (!AdvanceShow(clock, clock->from + FrameEndMs(frame, length, fps)) ||
            !TakePicture(out.codes, out.colours))
            return RunResult::NoWindow;
        if (WriteFrame(out, *out.codes, *out.colours, FrameDelayCentiseconds(frame, length, fps)) !=
            RunResult::Done)
            return RunResult::GifFailed;
    }
    if (!AdvanceShow(clock, clock->end) || !TakePicture(out.codes, out.colours))
        return RunResult::NoWindow;
    return RunResult::Done;
}

} // namespace

RunResult RunSaver(const RenderOptions& options, const Recording& out, std::string* presentError) {
    HINSTANCE instance = ProgramInstance();
    InstanceHandle = instance;
    LoadSectionName();
    if (!RegisterSaverClass(instance))
        return RunResult::NoWindow;
    SaverWindow =
        CreateWindowEx(WS_EX_TOPMOST, SaverClassName, "", WS_POPUP | WS_VISIBLE, 0, 0,
                       options.width, options.height, nullptr, nullptr, instance, nullptr);
    if (SaverWindow == nullptr)
        return RunResult::NoWindow;
    ShowClock clock;
    clock.from = options.from;
    clock.endKnown = options.msGiven;
    clock.end = options.from + options.ms;
    // The drawing timer runs from the window's creation at the period its settings give.
    clock.nextTick = DrawingPeriod();
    clock.scanX = PatternState.ScanX;
    clock.scanY = PatternState.ScanY;
    clock.presenting = !options.screen.empty();
    RunResult result = RecordShow(options, &clock, out);
    // The screen at the end, also of a show that no refresh reached (--ms 0).
    if (result == RunResult::Done && clock.presenting &&
        !ScreenTesting::Present(SaverWindow, clock.now, &clock.presentError))
        result = RunResult::PresentFailed;
    if (!clock.presentError.empty()) {
        *presentError = clock.presentError;
        result = RunResult::PresentFailed;
    }
    DestroyWindow(SaverWindow);
    return result;
}
