// quenva-render: runs the saver window headless, on the virtual clock, and writes what
// its screen shows as an 8-bit indexed PNG whose palette is the codes' current colours,
// or the show as an animated GIF, or both.
//
//   quenva-render [--size WxH] [--time SECONDS] [--ms MILLISECONDS] [--from MILLISECONDS]
//                 [--palette-size N] [--profile FILE] [--out FILE.png] [--gif FILE.gif [--fps N]]
//                 [--screen FILE.png [--presenter gpu|cpu]]
//                 [SETTING OPTIONS: --x-reps N, --randomize, --no-randomize, ...]
//
// The setting options are quenva's: each sets one setting for the run over the profile,
// which is left as it is.
//
// The show is recorded from --from milliseconds after the window is made (0) for --ms
// milliseconds; the PNG is the screen at the end. Without --ms the show ends one drawing
// interval after the tick that completes the tile, so the picture is the finished tile
// a moment on, whatever the size and settings. Settings whose tile never completes (no
// tiles, so many that a step draws nothing, no steps in a group) are seen at the first
// tick whose steps draw nothing: the show ends one interval after it, on the screen as
// it will stay. A --from past that end moves the end to --from.
//
// The GIF lasts the length of the show at --fps frames a second (10): frame k stands
// for the time from k * 1000 / fps to (k + 1) * 1000 / fps ms after --from (whole
// milliseconds, the clock's unit), for k = 0 .. N - 1 with N = length * fps / 1000
// rounded to nearest (halves up), and at least one frame; the last frame reaches the
// end. Each frame shows the screen at the end of its time, so the first already shows
// the first ticks and the last is the PNG's picture. Frame k starts at k * 100 / fps
// centiseconds rounded, the end at length / 10 rounded, so the delays add up to the
// length in the GIF's unit, without drift. At most 50 frames a second: browsers show
// delays shorter than 2 centiseconds as 10.
//
// --screen writes, as 24-bit RGB, what the presenter put on the screen at the end: it
// takes a frame at every refresh of a 50 Hz display through the show, as on a screen, so
// that the gpu presenter's screen is built from its updates as the saver's would be.
// --presenter picks the presenter (gpu or cpu), otherwise PLIMORA_PRESENTER chooses.
//
// Bad arguments (a profile that cannot be read, one file for two outputs among them) give
// a one-line error on standard error that points to --help, and exit code 2; a picture
// that cannot be written gives exit code 1. Each picture replaces its file only when it
// is complete and on the disk (platform/file_replacement.h): a failure, or a run ended by a
// signal, leaves no partial file behind and an earlier file whole. The windowing
// system's own notes stay off standard error.

#include "platform/app.h"
#include "platform/clock_testing.h"
#include "platform/display_testing.h"
#include "platform/profile.h"
#include "platform/quiet_windowing.h"
#include "platform/resource_tables.h"
#include "platform/screen_testing.h"
#include "resources/resource_tables.h"
#include "tools/gif_file.h"
#include "tools/interrupt_cleanup.h"
#include "tools/png_file.h"
#include "tools/render_arguments.h"
#include "tools/show_recording.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace {

int CannotWrite(const std::string& path, const std::string& error) {
    std::fprintf(stderr, "quenva-render: cannot write %s: %s\n", path.c_str(), error.c_str());
    return 1;
}

// The pictures' files, from their beginning to their commitment or abandonment.
struct Pictures {
    GifStream gif;
    ReplacementFile png, screenPng;
    std::string error;
    std::vector<uint8_t> codes;      // the screen at the end
    std::vector<CodeColour> palette; // its colours
    std::vector<uint8_t> screen;     // the presenter's screen at the end, RGB
    int screenWidth = 0, screenHeight = 0;
};

void AbandonPictures(Pictures* pictures) {
    AbandonGifStream(&pictures->gif);
    AbandonReplacement(&pictures->png);
    AbandonReplacement(&pictures->screenPng);
}

// The pictures' files are begun before the show, so that a name that cannot be written
// is told before it starts. 0, or the exit code after the error line.
int BeginPictures(const RenderOptions& options, Pictures* pictures) {
    if (!options.gif.empty() && !OpenGifStream(options.gif, options.width, options.height,
                                               &pictures->gif, &pictures->error))
        return CannotWrite(options.gif, pictures->error);
    if (!options.out.empty() && !BeginReplacement(options.out, &pictures->png, &pictures->error)) {
        AbandonPictures(pictures);
        return CannotWrite(options.out, pictures->error);
    }
    if (!options.screen.empty() &&
        !BeginReplacement(options.screen, &pictures->screenPng, &pictures->error)) {
        AbandonPictures(pictures);
        return CannotWrite(options.screen, pictures->error);
    }
    RemoveTemporariesOnInterrupt(
        {pictures->gif.file.temporary, pictures->png.temporary, pictures->screenPng.temporary});
    return 0;
}

// Runs the show headless, whatever the desktop, and on the virtual clock from the start.
RunResult RunShow(const RenderOptions& options, char** argv, Pictures* pictures,
                  std::string* presentError) {
    QuietWindowingMessages();
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int qtArgc = 1;
    StartApplication(qtArgc, argv);
    UseVirtualClock(true);
    SetVirtualCalendarTime(options.timeGiven ? options.time : int64_t(std::time(nullptr)));
    if (options.paletteSizeGiven)
        DisplayTesting::SetPaletteSize(options.paletteSize);
    if (!options.profile.empty())
        SetProfileFileOverride(options.profile.c_str());
    const Recording out{options.gif.empty() ? nullptr : &pictures->gif, &pictures->error,
                        &pictures->codes, &pictures->palette};
    RunResult result = RunResult::Done;
    if (!options.screen.empty() &&
        !ScreenTesting::Open(options.presenter.empty() ? nullptr : options.presenter.c_str(),
                             presentError))
        result = RunResult::PresentFailed;
    if (result == RunResult::Done)
        result = RunSaver(options, out, presentError);
    pictures->screen = ScreenTesting::Screen(&pictures->screenWidth, &pictures->screenHeight);
    ScreenTesting::Close();
    StopApplication();
    return result;
}

// Commits the pictures of a show that ran to its end, or abandons them all and says why.
int FinishPictures(const RenderOptions& options, RunResult result, const std::string& presentError,
                   Pictures* pictures) {
    if (result == RunResult::Done && !options.gif.empty() &&
        !FinishGifStream(&pictures->gif, &pictures->error))
        result = RunResult::GifFailed;
    if (result != RunResult::Done)
        AbandonPictures(pictures);
    AbandonGifStream(&pictures->gif);
    if (result == RunResult::PresentFailed) {
        std::fprintf(stderr, "quenva-render: the %s presenter cannot present: %s\n",
                     options.presenter.empty() ? "chosen" : options.presenter.c_str(),
                     presentError.c_str());
        return 1;
    }
    if (result == RunResult::NoWindow) {
        std::fprintf(stderr, "quenva-render: the saver window could not be made\n");
        return 1;
    }
    if (result == RunResult::GifFailed)
        return CannotWrite(options.gif, pictures->error);
    if (!options.out.empty() &&
        !WriteIndexedPng(&pictures->png, options.width, options.height, pictures->codes,
                         pictures->palette, {}, &pictures->error))
        return CannotWrite(options.out, pictures->error);
    if (!options.screen.empty() &&
        !WriteRgbPng(&pictures->screenPng, pictures->screenWidth, pictures->screenHeight,
                     pictures->screen, &pictures->error))
        return CannotWrite(options.screen, pictures->error);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    SetProgramResources(ResourceTables());
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (PrintInformation(args))
        return 0;
    RenderOptions options;
    if (const int code = ParseArguments(args, &options); code != 0)
        return code;
    Pictures pictures;
    if (const int code = BeginPictures(options, &pictures); code != 0)
        return code;
    std::string presentError;
    const RunResult result = RunShow(options, argv, &pictures, &presentError);
    return FinishPictures(options, result, presentError, &pictures);
}
