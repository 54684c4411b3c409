#include "shell/program_texts.h"

#include "settings/profile_store.h"

#include <cstdio>
#include <string>

#include "plimora_build.h"

namespace {

// The command lines, as the mode table reads them: /s, /c, --help (-h) and --version are
// compared whole, without regard to case; /s followed by setting options, and a line that
// starts with a module word or a setting option, are read word by word; a line that
// starts with "--" and is none of these is refused; any other text (the empty one too)
// opens the configuration dialog.
const char kHead[] =
    "usage: quenva [/s [-f] [SETTING...] | /c | --help | --version]\n"
    "       quenva -root [-window-id ID] [-fps] [SETTING...]\n"
    "       quenva -window-id ID [-fps] [SETTING...]\n"
    "       quenva -window [-fps] [SETTING...]\n"
    "\n"
    "Plimora, a palette-cycling spiral screen saver.\n"
    "\n"
    "  /s, -s, s        run the saver: a full-screen window that a key, a click or a\n"
    "                   movement of the mouse ends, through the screen-saver password\n"
    "                   when protection is on; setting options after it hold for\n"
    "                   the run\n"
    "  -f, --daemonize  after /s: return once the screen is locked, the saver going\n"
    "                   on in the background (for an idle daemon that waits)\n"
    "  /c, -c, c        open the configuration dialog, owned by the active window\n"
    "  (no argument)    open the configuration dialog; so does any other text but an\n"
    "                   unknown option of two dashes, which is refused (with\n"
    "                   XSCREENSAVER_WINDOW set, no argument is a module, as -root)\n"
    "  -root            an XScreenSaver module: draw into the window that it names in\n"
    "                   XSCREENSAVER_WINDOW, else into the root window\n"
    "  -window-id ID    draw into the window ID (decimal, or hexadecimal after 0x)\n"
    "  -window          show it in an ordinary window of its own, which Q, Escape or\n"
    "                   its close ends; so do -fps and setting options without -root\n"
    "                   or -window-id; -window goes with neither of them\n"
    "  -fps             draw the frame rate in the lower left corner\n"
    "  --help, -h       print this text\n"
    "  --version        print the version\n"
    "\n"
    "Setting options, each a setting for the run over the profile, which is left as\n"
    "it is (one dash or two; N a whole number, R a decimal one):\n";

const char kTail[] =
    "\n"
    "Profile: $XDG_CONFIG_HOME/plimora/control.ini (by default\n"
    "~/.config/plimora/control.ini). Exit code: 0 after the saver, a module's show\n"
    "and the window of its own; 1 after the configuration dialog, and for a module\n"
    "or saver line that is refused or cannot draw; 2 for an unknown option.\n"
    "See quenva(6).\n";

// What each setting option sets, by its name in the profile store's table, which gives
// the option's kind and range; the range goes where "{range}" is, else at the end.
struct OptionAbout {
    const char* name;
    const char* about;
};

constexpr OptionAbout kAbout[] = {
    {"cycles", "drawing steps per interval"},
    {"interval", "the drawing interval in milliseconds"},
    {"red-min", "the lowest level of red"},
    {"red-max", "the highest level of red"},
    {"green-min", "the lowest level of green"},
    {"green-max", "the highest level of green"},
    {"blue-min", "the lowest level of blue"},
    {"blue-max", "the highest level of blue"},
    {"red-bands", "bands of red over the palette"},
    {"green-bands", "bands of green over the palette"},
    {"blue-bands", "bands of blue over the palette"},
    {"reflection", "mirroring, {range}: 0 all clockwise, 1 symmetric, 2 in and out"},
    {"x-reps", "tiles across"},
    {"y-reps", "tiles down"},
    {"swirliness", "the spirals' winding"},
    {"spikes", "the spirals' arms"},
    {"splits", "splits per circle (rings)"},
    {"split-left-right", "split the rings left and right"},
    {"split-in-out", "split the rings in and out"},
    {"perspective", "the tiles in perspective"},
    {"randomize", "a random pattern at every start"},
};

std::string NumberText(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// "  -x-reps N       tiles across, 1 to 100", or for a flag "  -[no-]perspective ...",
// the text on a line of its own after a long option.
std::string OptionLine(const SettingOption& option) {
    const std::string form = option.flag ? "-[no-]" + option.name
                                         : "-" + option.name + (option.wholeNumber ? " N" : " R");
    std::string about = SettingOptionAbout(option.name);
    if (!option.flag) {
        const std::string range = NumberText(option.low) + " to " + NumberText(option.high);
        const size_t place = about.find("{range}");
        if (place == std::string::npos)
            about += ", " + range;
        else
            about.replace(place, 7, range);
    }
    constexpr size_t kColumn = 17; // the text's column after the two spaces, as above
    std::string line = "  " + form;
    if (form.size() < kColumn)
        line += std::string(kColumn - form.size(), ' ');
    else
        line += "\n" + std::string(kColumn + 2, ' ');
    return line + about + "\n";
}

} // namespace

std::string SettingOptionAbout(const std::string& name) {
    for (const OptionAbout& row : kAbout) {
        if (name == row.name)
            return row.about;
    }
    return {};
}

std::string ProgramHelp() {
    std::string text = kHead;
    for (const SettingOption& option : SettingOptions())
        text += OptionLine(option);
    return text + kTail;
}

void PrintProgramHelp() {
    std::fputs(ProgramHelp().c_str(), stdout);
}

void PrintProgramVersion() {
    std::fputs("quenva (Plimora) " PLIMORA_VERSION "\n", stdout);
}
