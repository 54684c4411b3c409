// quenva-render: runs the saver window headless, on the virtual clock, and writes what
// its screen shows as an 8-bit indexed PNG whose palette is the codes' current colours,
// or the show as an animated GIF, or both.
//
//   quenva-render [--size WxH] [--time SECONDS] [--ms MILLISECONDS] [--from MILLISECONDS]
//                 [--palette-size N] [--profile FILE] [--out FILE.png] [--gif FILE.gif [--fps N]]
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
// Bad arguments give a one-line error on standard error and exit code 2; a picture that
// cannot be written gives exit code 1. Each picture replaces its file only when it is
// complete and on the disk (tools/replacement_file.h): a failure, or a run ended by a
// signal, leaves no partial file behind and an earlier file whole. The windowing
// system's own notes stay off standard error.

#include "app/entry.h"
#include "pattern/renderer.h"
#include "platform/app.h"
#include "platform/clock_testing.h"
#include "platform/display_testing.h"
#include "platform/instance.h"
#include "platform/profile.h"
#include "platform/quiet_windowing.h"
#include "platform/resource_tables.h"
#include "platform/window.h"
#include "resources/resource_tables.h"
#include "saver/saver_window.h"
#include "settings/profile_store.h"
#include "shared/settings.h"
#include "shared/shell_state.h"
#include "shared/shell_strings.h"
#include "tools/gif_file.h"
#include "tools/png_file.h"

#include "plimora_build.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const char kUsage[] = "usage: quenva-render [--size WxH] [--time SECONDS] [--ms MILLISECONDS] "
                      "[--from MILLISECONDS] [--palette-size N] [--profile FILE] [--out FILE.png] "
                      "[--gif FILE.gif [--fps N]] [setting options, as quenva's]";

struct RenderOptions {
    int width = 640;
    int height = 480;
    int64_t time = 0;
    bool timeGiven = false;
    int64_t ms = 0;
    bool msGiven = false;
    int64_t from = 0;
    int paletteSize = 256;
    bool paletteSizeGiven = false;
    std::string profile;
    std::string out;
    std::string gif;
    int fps = 10;
    bool fpsGiven = false;
};

// A whole decimal number within [low, high], the whole text and nothing else.
bool ParseNumber(const std::string& text, int64_t low, int64_t high, int64_t* value) {
    if (text.empty() || text.size() > 19)
        return false;
    size_t i = 0;
    bool negative = false;
    if (text[0] == '-' || text[0] == '+') {
        negative = text[0] == '-';
        i = 1;
    }
    if (i == text.size())
        return false;
    int64_t n = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        // Nineteen digits can pass any 64-bit number: such a number is out of range.
        const int digit = text[i] - '0';
        if (n > (INT64_MAX - digit) / 10)
            return false;
        n = n * 10 + digit;
    }
    n = negative ? -n : n;
    if (n < low || n > high)
        return false;
    *value = n;
    return true;
}

// The client size is held in 16-bit coordinates.
constexpr int64_t kLargestSide = 16384;

bool ParseSize(const std::string& text, RenderOptions* options) {
    const size_t x = text.find_first_of("xX");
    int64_t w = 0, h = 0;
    if (x == std::string::npos || !ParseNumber(text.substr(0, x), 1, kLargestSide, &w) ||
        !ParseNumber(text.substr(x + 1), 1, kLargestSide, &h) || text[0] == '+' ||
        text[x + 1] == '+')
        return false;
    options->width = int(w);
    options->height = int(h);
    return true;
}

bool ParseTime(const std::string& text, RenderOptions* options) {
    options->timeGiven = ParseNumber(text, INT64_MIN / 2, INT64_MAX / 2, &options->time);
    return options->timeGiven;
}

bool ParseMs(const std::string& text, RenderOptions* options) {
    options->msGiven = ParseNumber(text, 0, INT32_MAX, &options->ms);
    return options->msGiven;
}

bool ParseFrom(const std::string& text, RenderOptions* options) {
    return ParseNumber(text, 0, INT32_MAX, &options->from);
}

bool ParsePaletteSize(const std::string& text, RenderOptions* options) {
    int64_t n = 0;
    if (!ParseNumber(text, 0, 32767, &n))
        return false;
    options->paletteSize = int(n);
    options->paletteSizeGiven = true;
    return true;
}

bool ParseProfile(const std::string& text, RenderOptions* options) {
    options->profile = text;
    return !text.empty();
}

bool ParseOut(const std::string& text, RenderOptions* options) {
    options->out = text;
    return !text.empty();
}

bool ParseGif(const std::string& text, RenderOptions* options) {
    options->gif = text;
    return !text.empty();
}

constexpr int64_t kMostFramesPerSecond = 50;

bool ParseFps(const std::string& text, RenderOptions* options) {
    int64_t n = 0;
    if (!ParseNumber(text, 1, kMostFramesPerSecond, &n))
        return false;
    options->fps = int(n);
    options->fpsGiven = true;
    return true;
}

struct OptionRow {
    const char* name;
    const char* valueName; // what the value must be, for the error line
    bool (*parse)(const std::string&, RenderOptions*);
    const char* help; // the help's line: the value's name, then what the option does
};

constexpr OptionRow kOptions[] = {
    {"--size", "WxH (each 1 to 16384)", ParseSize,
     "WxH       the window, each side 1 to 16384 (640x480)"},
    {"--time", "a whole number of seconds", ParseTime,
     "SECONDS   the calendar time that seeds the colours (now)"},
    {"--ms", "a whole number of milliseconds, 0 or more", ParseMs,
     "MS        the length after --from (by default the show ends\n"
     "                           one drawing interval after the tile is complete,\n"
     "                           or at --from if that is later)"},
    {"--from", "a whole number of milliseconds, 0 or more", ParseFrom,
     "MS        record from this long after the start (0)"},
    {"--palette-size", "a whole number from 0 to 32767", ParsePaletteSize,
     "N         the emulated palette, 0 to 32767 (256, or\n"
     "                           PLIMORA_PALETTE_SIZE when set)"},
    {"--profile", "a file name", ParseProfile, "FILE      the settings (the user's profile)"},
    {"--out", "a file name", ParseOut, "FILE.png  the screen at the end, as an indexed PNG"},
    {"--gif", "a file name", ParseGif, "FILE.gif  the show as an animated GIF"},
    {"--fps", "a whole number of frames a second from 1 to 50", ParseFps,
     "N         the GIF's frames a second, 1 to 50 (10)"},
};

int BadArguments(const std::string& message) {
    std::fprintf(stderr, "quenva-render: %s (%s)\n", message.c_str(), kUsage);
    return 2;
}

// 0 when the arguments are good, otherwise the exit code after the error line.
int ParseArguments(const std::vector<std::string>& args, RenderOptions* options) {
    for (size_t i = 0; i < args.size(); ++i) {
        const OptionRow* row = nullptr;
        for (const OptionRow& candidate : kOptions) {
            if (args[i] == candidate.name)
                row = &candidate;
        }
        if (row == nullptr) {
            std::string refused;
            const OptionTaken taken = TakeSettingOption(args, &i, &refused);
            if (taken == OptionTaken::Refused)
                return BadArguments(refused);
            if (taken == OptionTaken::Taken)
                continue;
            return BadArguments("unknown argument '" + args[i] + "'");
        }
        if (i + 1 == args.size())
            return BadArguments(std::string(row->name) + " needs " + row->valueName);
        if (!row->parse(args[++i], options))
            return BadArguments(std::string(row->name) + " needs " + row->valueName + ", not '" +
                                args[i] + "'");
    }
    if (options->out.empty() && options->gif.empty())
        return BadArguments("--out FILE.png or --gif FILE.gif is required");
    if (options->fpsGiven && options->gif.empty())
        return BadArguments("--fps needs --gif FILE.gif");
    return 0;
}

// "--help" and "--version", each alone: a text on standard output, exit code 0.
bool PrintInformation(const std::vector<std::string>& args) {
    if (args.size() == 1 && args[0] == "--version") {
        std::printf("quenva-render (Plimora) %s\n", PLIMORA_VERSION);
        return true;
    }
    if (args.size() != 1 || args[0] != "--help")
        return false;
    std::printf("%s\n\nRuns the Plimora saver headless, on a virtual clock, and writes its screen "
                "as an\n8-bit indexed PNG (--out) or the show from its start as an animated GIF "
                "(--gif).\n\n",
                kUsage);
    for (const OptionRow& row : kOptions)
        std::printf("  %-14s %s\n", row.name, row.help);
    std::printf("  %-14s %s\n  %-14s %s\n\n", "--help", "          print this text", "--version",
                "          print the version");
    // quenva's setting options, by name; their values and ranges are in quenva's help.
    const char* heading = "Setting options, as quenva's (one dash or two):";
    std::printf("%s", heading);
    size_t column = std::strlen(heading);
    for (const SettingOption& option : SettingOptions()) {
        const char* dashes = option.flag ? " --[no-]" : " --";
        const size_t width = std::strlen(dashes) + option.name.size();
        if (column + width > 78) {
            std::printf("\n ");
            column = 1;
        }
        std::printf("%s%s", dashes, option.name.c_str());
        column += width;
    }
    std::printf("\n\nEvery picture replaces its file only once complete and on the disk: a\n"
                "symbolic link names its target, a name that is not a regular file is\n"
                "refused, and a failure leaves the earlier file whole. Exit code: 0 when\n"
                "written, 1 when a picture cannot be written, 2 for bad arguments.\n"
                "See quenva-render(1).\n");
    return true;
}

// The animation's time line (see the top of the file), for a show of `length` ms.
int64_t FrameCount(int64_t length, int fps) {
    return std::max<int64_t>(1, (length * fps * 2 + 1000) / 2000);
}

// The end of frame k's time, in ms from the start of the recording.
int64_t FrameEndMs(int64_t frame, int64_t length, int fps) {
    return frame + 1 == FrameCount(length, fps) ? length : (frame + 1) * 1000 / fps;
}

int64_t FrameStartCentiseconds(int64_t frame, int fps) {
    return (frame * 200 + fps) / (2 * fps);
}

// The delay of a frame that is not the last.
int InnerFrameDelayCentiseconds(int64_t frame, int fps) {
    return int(FrameStartCentiseconds(frame + 1, fps) - FrameStartCentiseconds(frame, fps));
}

int FrameDelayCentiseconds(int64_t frame, int64_t length, int fps) {
    if (frame + 1 < FrameCount(length, fps))
        return InnerFrameDelayCentiseconds(frame, fps);
    return int((length + 5) / 10 - FrameStartCentiseconds(frame, fps));
}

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
};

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
        to = std::min(to, clock->now + kLongestAdvance);
        const DWORD step = DWORD(to - clock->now);
        if (AdvanceVirtualClock(step) != step)
            return false; // the quit message: the window was destroyed
        clock->now = to;
        if (!clock->endKnown && clock->now == clock->nextTick) {
            LookAtTile(clock);
            if (clock->endKnown)
                return true;
        }
    }
    return true;
}

enum class RunResult { Done, NoWindow, GifFailed };

// What is written: the GIF stream (when open) frame by frame, and the last picture.
struct Recording {
    GifStream* gif;
    std::string* gifError;
    std::vector<uint8_t>* codes;
    std::vector<CodeColour>* colours;
};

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

// Runs the saver window from creation to destruction and records its show.
RunResult RunSaver(const RenderOptions& options, const Recording& out) {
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
    const RunResult result = RecordShow(options, &clock, out);
    DestroyWindow(SaverWindow);
    return result;
}

// The temporary files while the pictures are being written, for the interrupt handler:
// an interrupted run leaves no partial file either. Set before the handlers are
// installed and never changed after, so that the handler reads complete names.
constexpr int kMostTemporaries = 2;
const char* InterruptedTemporaries[kMostTemporaries] = {};

void RemoveTemporariesAndEnd(int signalNumber) {
    for (const char* name : InterruptedTemporaries) {
        if (name != nullptr)
            unlink(name);
    }
    std::signal(signalNumber, SIG_DFL);
    std::raise(signalNumber);
}

// Removes the temporary files on an interrupt, hang-up or termination; a signal that the
// caller has set to be ignored stays ignored.
void RemoveTemporariesOnInterrupt(const std::vector<std::string>& temporaries) {
    static std::string names[kMostTemporaries];
    int count = 0;
    for (const std::string& temporary : temporaries) {
        if (!temporary.empty() && count < kMostTemporaries) {
            names[count] = temporary;
            InterruptedTemporaries[count] = names[count].c_str();
            ++count;
        }
    }
    for (int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
        if (std::signal(signalNumber, RemoveTemporariesAndEnd) == SIG_IGN)
            std::signal(signalNumber, SIG_IGN);
    }
}

int CannotWrite(const std::string& path, const std::string& error) {
    std::fprintf(stderr, "quenva-render: cannot write %s: %s\n", path.c_str(), error.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    SetProgramResources(ResourceTables());
    std::vector<std::string> args(argv + 1, argv + argc);
    if (PrintInformation(args))
        return 0;
    RenderOptions options;
    if (int code = ParseArguments(args, &options); code != 0)
        return code;

    // The pictures' files are begun first, so that a name that cannot be written is told
    // before the show starts.
    GifStream gif;
    ReplacementFile png;
    std::string error;
    if (!options.gif.empty() &&
        !OpenGifStream(options.gif, options.width, options.height, &gif, &error))
        return CannotWrite(options.gif, error);
    if (!options.out.empty() && !BeginReplacement(options.out, &png, &error)) {
        AbandonGifStream(&gif);
        return CannotWrite(options.out, error);
    }
    RemoveTemporariesOnInterrupt({gif.file.temporary, png.temporary});

    // Headless whatever the desktop, and on the virtual clock from the start.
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

    std::vector<uint8_t> codes;
    std::vector<CodeColour> palette;
    const Recording out{options.gif.empty() ? nullptr : &gif, &error, &codes, &palette};
    RunResult result = RunSaver(options, out);
    StopApplication();
    if (result == RunResult::Done && !options.gif.empty() && !FinishGifStream(&gif, &error))
        result = RunResult::GifFailed;
    AbandonGifStream(&gif);
    if (result != RunResult::Done)
        AbandonReplacement(&png);
    if (result == RunResult::NoWindow) {
        std::fprintf(stderr, "quenva-render: the saver window could not be made\n");
        return 1;
    }
    if (result == RunResult::GifFailed)
        return CannotWrite(options.gif, error);
    if (!options.out.empty() &&
        !WriteIndexedPng(&png, options.width, options.height, codes, palette, {}, &error))
        return CannotWrite(options.out, error);
    return 0;
}
