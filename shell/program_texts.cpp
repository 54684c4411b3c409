#include "shell/program_texts.h"

#include <cstdio>

#include "plimora_build.h"

namespace {

// The command lines, as the mode table reads them: each is compared whole, without regard
// to case, so any other text (the empty one too) opens the configuration dialog.
const char kHelp[] =
    "usage: quenva [/s | /c | -root [-window-id ID] | -window-id ID | --help | --version]\n"
    "\n"
    "Plimora, a palette-cycling spiral screen saver.\n"
    "\n"
    "  /s, -s, s        run the saver: a full-screen window that a key, a click or a\n"
    "                   movement of the mouse ends, through the screen-saver password\n"
    "                   when protection is on\n"
    "  /c, -c, c        open the configuration dialog, owned by the active window\n"
    "  (no argument)    open the configuration dialog; so does any other text\n"
    "  -root            draw into the window that XScreenSaver names in\n"
    "                   XSCREENSAVER_WINDOW, else the root window (an XScreenSaver module)\n"
    "  -window-id ID    draw into the window ID (decimal, or hexadecimal after 0x)\n"
    "  --help           print this text\n"
    "  --version        print the version\n"
    "\n"
    "Settings: $XDG_CONFIG_HOME/plimora/control.ini (by default\n"
    "~/.config/plimora/control.ini). Exit code: 0 after the saver and a module's show,\n"
    "1 after the configuration dialog and for a module line that fails.\n"
    "See quenva(6).\n";

} // namespace

void PrintProgramHelp() {
    std::fputs(kHelp, stdout);
}

void PrintProgramVersion() {
    std::fputs("quenva (Plimora) " PLIMORA_VERSION "\n", stdout);
}
