// quenva-render: runs the saver window headless, on the virtual clock, and writes what
// its screen shows as an 8-bit indexed PNG whose palette is the codes' current colours,
// or the show from its start as an animated GIF, or both.
//
//   quenva-render [--size WxH] [--time SECONDS] [--ms MILLISECONDS] [--palette-size N]
//                 [--profile FILE] [--out FILE.png] [--gif FILE.gif [--fps N]]
//
// The PNG is the screen after --ms milliseconds. The GIF lasts --ms milliseconds at
// --fps frames a second (10): frame k shows the screen at virtual time k * 1000 / fps
// ms (whole milliseconds, the clock's unit), for k = 0 .. N - 1 with N = ms * fps / 1000
// rounded to nearest (halves up), and at least one frame. Frame k starts at k * 100 /
// fps centiseconds rounded, the end at ms / 10 rounded, so the delays add up to the
// length in the GIF's unit, without drift. At most 50 frames a second: browsers show
// delays shorter than 2 centiseconds as 10.
//
// Bad arguments give a one-line error on standard error and exit code 2; a picture that
// cannot be written gives exit code 1. A GIF that fails, or a run ended by a signal,
// leaves no partial GIF behind.

#include "app/entry.h"
#include "platform/app.h"
#include "platform/clock_testing.h"
#include "platform/display_testing.h"
#include "platform/instance.h"
#include "platform/profile.h"
#include "platform/resource_tables.h"
#include "platform/window.h"
#include "resources/resource_tables.h"
#include "shared/shell_state.h"
#include "shared/shell_strings.h"
#include "tools/gif_file.h"
#include "tools/png_file.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const char kUsage[] = "usage: quenva-render [--size WxH] [--time SECONDS] [--ms MILLISECONDS] "
                      "[--palette-size N] [--profile FILE] [--out FILE.png] "
                      "[--gif FILE.gif [--fps N]]";

struct RenderOptions {
    int width = 640;
    int height = 480;
    int64_t time = 0;
    bool timeGiven = false;
    int64_t ms = 1000;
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
    return ParseNumber(text, 0, INT32_MAX, &options->ms);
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
    const char* valueName;
    bool (*parse)(const std::string&, RenderOptions*);
};

constexpr OptionRow kOptions[] = {
    {"--size", "WxH (each 1 to 16384)", ParseSize},
    {"--time", "a whole number of seconds", ParseTime},
    {"--ms", "a whole number of milliseconds, 0 or more", ParseMs},
    {"--palette-size", "a whole number from 0 to 32767", ParsePaletteSize},
    {"--profile", "a file name", ParseProfile},
    {"--out", "a file name", ParseOut},
    {"--gif", "a file name", ParseGif},
    {"--fps", "a whole number of frames a second from 1 to 50", ParseFps},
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
        if (row == nullptr)
            return BadArguments("unknown argument '" + args[i] + "'");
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

// The animation's time line (see the top of the file).
int64_t FrameCount(const RenderOptions& options) {
    return std::max<int64_t>(1, (options.ms * options.fps * 2 + 1000) / 2000);
}

int64_t FrameStartMs(int64_t frame, const RenderOptions& options) {
    return frame * 1000 / options.fps;
}

int FrameDelayCentiseconds(int64_t frame, const RenderOptions& options) {
    auto boundary = [&](int64_t k) {
        return k == FrameCount(options) ? (options.ms + 5) / 10
                                        : (k * 200 + options.fps) / (2 * options.fps);
    };
    return int(boundary(frame + 1) - boundary(frame));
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

enum class RunResult { Done, NoWindow, GifFailed };

// Runs the saver window from creation to destruction, writes the frames of the GIF
// stream (when open) on the way, and keeps the last picture.
RunResult RunSaver(const RenderOptions& options, GifStream* gif, std::string* gifError,
                   std::vector<uint8_t>* codes, std::vector<CodeColour>* colours) {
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
    RunResult result = RunResult::Done;
    int64_t now = 0;
    for (int64_t frame = 0; gif != nullptr && frame < FrameCount(options); ++frame) {
        const int64_t start = FrameStartMs(frame, options);
        AdvanceVirtualClock(DWORD(start - now));
        now = start;
        if (!TakePicture(codes, colours)) {
            result = RunResult::NoWindow;
            break;
        }
        if (!WriteGifFrame(gif, *codes, *colours, FrameDelayCentiseconds(frame, options),
                           gifError)) {
            result = RunResult::GifFailed;
            break;
        }
    }
    if (result == RunResult::Done) {
        // The last frame starts at or before the end; never a step back in time.
        AdvanceVirtualClock(DWORD(std::max<int64_t>(0, options.ms - now)));
        if (!TakePicture(codes, colours))
            result = RunResult::NoWindow;
    }
    DestroyWindow(SaverWindow);
    return result;
}

// The GIF's temporary file while it is being written, for the interrupt handler: an
// interrupted run leaves no partial file either. Set before the handlers are installed
// and never changed after, so that the handler reads a complete name.
const char* InterruptedGifTemporary = nullptr;

void RemoveTemporaryAndEnd(int signalNumber) {
    if (InterruptedGifTemporary != nullptr)
        unlink(InterruptedGifTemporary);
    std::signal(signalNumber, SIG_DFL);
    std::raise(signalNumber);
}

// Removes the temporary file on an interrupt, hang-up or termination; a signal that the
// caller has set to be ignored stays ignored.
void RemoveTemporaryOnInterrupt(const std::string& temporaryPath) {
    static std::string name;
    name = temporaryPath;
    InterruptedGifTemporary = name.c_str();
    for (int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
        if (std::signal(signalNumber, RemoveTemporaryAndEnd) == SIG_IGN)
            std::signal(signalNumber, SIG_IGN);
    }
}

} // namespace

int main(int argc, char** argv) {
    SetProgramResources(ResourceTables());
    std::vector<std::string> args(argv + 1, argv + argc);
    RenderOptions options;
    if (int code = ParseArguments(args, &options); code != 0)
        return code;

    // The GIF's file is made first, so that a name that cannot be written is told
    // before the show starts.
    GifStream gif;
    std::string error;
    if (!options.gif.empty() &&
        !OpenGifStream(options.gif, options.width, options.height, &gif, &error)) {
        std::fprintf(stderr, "quenva-render: cannot write %s: %s\n", options.gif.c_str(),
                     error.c_str());
        return 1;
    }
    if (!options.gif.empty())
        RemoveTemporaryOnInterrupt(gif.temporaryPath);

    // Headless whatever the desktop, and on the virtual clock from the start.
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
    RunResult result =
        RunSaver(options, options.gif.empty() ? nullptr : &gif, &error, &codes, &palette);
    StopApplication();
    if (result == RunResult::Done && !options.gif.empty() && !FinishGifStream(&gif, &error))
        result = RunResult::GifFailed;
    AbandonGifStream(&gif);
    if (result == RunResult::NoWindow) {
        std::fprintf(stderr, "quenva-render: the saver window could not be made\n");
        return 1;
    }
    if (result == RunResult::GifFailed) {
        std::fprintf(stderr, "quenva-render: cannot write %s: %s\n", options.gif.c_str(),
                     error.c_str());
        return 1;
    }
    if (!options.out.empty() &&
        !WriteIndexedPng(options.out, options.width, options.height, codes, palette, &error)) {
        std::fprintf(stderr, "quenva-render: cannot write %s: %s\n", options.out.c_str(),
                     error.c_str());
        return 1;
    }
    return 0;
}
