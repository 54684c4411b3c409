/*
 * Turns the command line into a RenderOptions, or into one error line and exit code 2.
 * ParseArguments looks each argument up in a table that pairs a name with its parser, and hands a
 * name outside it to TakeSettingOption. Once the whole line is read it checks what the options
 * need of one another, then the profile, and last that no two options name one file.
 * PrintInformation, which the caller tries first, builds its help from the same table. A parser
 * may store a value that it refuses, so the options are usable only after the answer 0.
 */
#include "tools/render_arguments.h"

#include "platform/file_replacement.h"
#include "settings/profile_store.h"
#include "tools/gif_timing.h"
#include "tools/profile_check.h"

#include "plimora_build.h"

#include <cstdio>
#include <cstring>
#include <iterator>

namespace {

const char kUsage[] = "usage: quenva-render [--size WxH] [--time SECONDS] [--ms MILLISECONDS] "
                      "[--from MILLISECONDS] [--palette-size N] [--profile FILE] [--out FILE.png] "
                      "[--gif FILE.gif [--fps N]] [--screen FILE.png [--presenter gpu|cpu]] "
                      "[setting options, as quenva's]";

// A whole decimal number within [low, high], the whole text and nothing else.
bool ParseNumber(const std::string& text, int64_t low, int64_t high, int64_t* value) {
    // The 19 characters include a sign, so a signed number has at most 18 digits.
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
        // The limit is divided rather than n multiplied, so the test itself cannot overflow. With
        // n = 922337203685477580 a 7 gives exactly INT64_MAX and is taken; for an 8 the quotient
        // is 922337203685477579 and the number is refused.
        if (n > (INT64_MAX - digit) / 10)
            return false;
        n = n * 10 + digit;
    }
    // n lies between 0 and INT64_MAX, so the negation cannot overflow.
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
    // "640x480" splits at index 3; a second x would fall into the height and fail there as a
    // non-digit. ParseNumber takes a leading plus, so it is refused here, while a minus falls
    // below 1. The plus tests come last because text[x + 1] is a character of the height only once
    // the height has parsed.
    if (x == std::string::npos || !ParseNumber(text.substr(0, x), 1, kLargestSide, &w) ||
        !ParseNumber(text.substr(x + 1), 1, kLargestSide, &h) || text[0] == '+' ||
        text[x + 1] == '+')
        return false;
    options->width = int(w);
    options->height = int(h);
    return true;
}

bool ParseTime(const std::string& text, RenderOptions* options) {
    // timeGiven tells --time 0 from no --time, for which the show takes the current time.
    options->timeGiven = ParseNumber(text, INT64_MIN / 2, INT64_MAX / 2, &options->time);
    return options->timeGiven;
}

bool ParseMs(const std::string& text, RenderOptions* options) {
    // --ms 0 is a valid length, so the flag, not the value, says that the option was given.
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
    // RunShow sets the palette size only when this is true, so --palette-size 256 is not the same
    // as leaving the option out.
    options->paletteSizeGiven = true;
    return true;
}

// An empty name in the options means "not given", so an empty argument must be refused here or the
// option would be ignored without a word. The same holds for ParseOut, ParseGif and ParseScreen.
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

bool ParseScreen(const std::string& text, RenderOptions* options) {
    options->screen = text;
    return !text.empty();
}

bool ParsePresenter(const std::string& text, RenderOptions* options) {
    options->presenter = text;
    return text == "gpu" || text == "cpu";
}

bool ParseFps(const std::string& text, RenderOptions* options) {
    int64_t n = 0;
    if (!ParseNumber(text, 1, kMostFramesPerSecond, &n))
        return false;
    options->fps = int(n);
    // fps starts at 10, so its value cannot show whether --fps was given; ParseArguments needs to
    // know when there is no --gif.
    options->fpsGiven = true;
    return true;
}

// Each row's option takes exactly one value, which ParseArguments fetches before it calls parse,
// so a plain flag cannot be a row. valueName completes the error line: --size 0x5 gives "--size
// needs WxH (each 1 to 16384), not '0x5'".
struct OptionRow {
    const char* name;
    const char* valueName; // what the value must be, for the error line
    bool (*parse)(const std::string&, RenderOptions*);
    const char* help; // the help's line: the value's name, then what the option does
};

// Continuation lines of a help text begin with 27 spaces: 2 of indent, 14 for the option, 1
// between, and 10 for the value's name. The limits in the texts are written out by hand and must
// change with the parsers' bounds.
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
    {"--profile", "a file name", ParseProfile,
     "FILE      the settings (the user's profile); a file that is\n"
     "                           missing or holds no profile is refused"},
    {"--out", "a file name", ParseOut, "FILE.png  the screen at the end, as an indexed PNG"},
    {"--gif", "a file name", ParseGif, "FILE.gif  the show as an animated GIF"},
    {"--fps", "a whole number of frames a second from 1 to 50", ParseFps,
     "N         the GIF's frames a second, 1 to 50 (10)"},
    {"--screen", "a file name", ParseScreen,
     "FILE.png  the screen as the presenter shows it, 24-bit RGB"},
    {"--presenter", "gpu or cpu", ParsePresenter,
     "NAME      the presenter of --screen: gpu or cpu (as\n"
     "                           PLIMORA_PRESENTER chooses)"},
};

// One line that names the problem; the help has the whole usage.
int BadArguments(const std::string& message) {
    std::fprintf(stderr, "quenva-render: %s; see quenva-render --help\n", message.c_str());
    return 2;
}

// The files that the options name, each with its option, the profile first: a file that
// two of them name would be written over by the one written last (the profile by a
// random pattern), so no two may name the same file.
int CheckFilesApart(const RenderOptions& options) {
    const struct {
        const char* option;
        const std::string& name;
    } files[] = {
        {"--profile", options.profile},
        {"--out", options.out},
        {"--gif", options.gif},
        {"--screen", options.screen},
    };
    for (size_t i = 0; i < std::size(files); ++i) {
        for (size_t j = i + 1; j < std::size(files); ++j) {
            // Options that were not given have empty names and are passed over. Files are
            // compared, not spellings: "a.png" and "./a.png" are the same file.
            if (!files[i].name.empty() && !files[j].name.empty() &&
                NameTheSameFile(files[i].name, files[j].name))
                return BadArguments(std::string(files[i].option) + " '" + files[i].name + "' and " +
                                    files[j].option + " '" + files[j].name + "' are the same file");
        }
    }
    return 0;
}

} // namespace

int ParseArguments(const std::vector<std::string>& args, RenderOptions* options) {
    for (size_t i = 0; i < args.size(); ++i) {
        const OptionRow* row = nullptr;
        for (const OptionRow& candidate : kOptions) {
            if (args[i] == candidate.name)
                row = &candidate;
        }
        if (row == nullptr) {
            std::string refused;
            // The index goes by address, so that a value can be stepped over along with its
            // option.
            const OptionTaken taken = TakeSettingOption(args, &i, &refused);
            if (taken == OptionTaken::Refused)
                return BadArguments(refused);
            if (taken == OptionTaken::Taken)
                continue;
            return BadArguments("unknown argument '" + args[i] + "'");
        }
        if (i + 1 == args.size())
            return BadArguments(std::string(row->name) + " needs " + row->valueName);
        // The next argument is the value whatever it looks like, so --time -5 works. The increment
        // leaves i on the value, for the error line and for the loop's own step; an option given
        // twice keeps its last value.
        if (!row->parse(args[++i], options))
            return BadArguments(std::string(row->name) + " needs " + row->valueName + ", not '" +
                                args[i] + "'");
    }
    // The tests between options wait until the loop is done, so that the options may come in any
    // order.
    if (options->out.empty() && options->gif.empty() && options->screen.empty())
        return BadArguments("--out FILE.png, --gif FILE.gif or --screen FILE.png is required");
    if (options->fpsGiven && options->gif.empty())
        return BadArguments("--fps needs --gif FILE.gif");
    if (!options->presenter.empty() && options->screen.empty())
        return BadArguments("--presenter needs --screen FILE.png");
    // A profile that cannot be read would leave every setting at its default without a
    // word, which is not what the user asked for.
    if (!options->profile.empty()) {
        const std::string problem = ProfileProblem(options->profile);
        if (!problem.empty())
            return BadArguments("--profile '" + options->profile + "': " + problem);
    }
    return CheckFilesApart(*options);
}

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
        // The heading fills 47 columns. A flag with a nine-letter name takes 8 + 9 = 17, which
        // brings the line to 64; a second one would reach 81, past 78, and starts a new line. The
        // single space printed there and the one that begins dashes indent it by two.
        if (column + width > 78) {
            std::printf("\n ");
            column = 1;
        }
        std::printf("%s%s", dashes, option.name.c_str());
        column += width;
    }
    std::printf("\n\nEvery picture replaces its file only once complete and on the disk: a\n"
                "symbolic link names its target, a name that is not a regular file is\n"
                "refused, so is one file for two outputs, and a failure or a killed run\n"
                "leaves the earlier file whole and no temporary file. Exit code: 0 when\n"
                "written, 1 when a picture cannot be written, 2 for bad arguments.\n"
                "See quenva-render(1).\n");
    return true;
}
