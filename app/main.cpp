// quenva: the screen saver's program. "/s" runs the saver (with the settings' options
// after it, or none), "-root" or "-window-id ID" draws it into a screen-saver daemon's
// window, "-window" in an ordinary window of its own (each with "-fps" and the settings'
// options), "/c" (or anything else but an unknown option of two dashes) opens the
// configuration.

#include "app/entry.h"
#include "app/locker_start.h"
#include "platform/app.h"
#include "platform/host_window.h"
#include "platform/instance.h"
#include "platform/locker_link.h"
#include "platform/quiet_windowing.h"
#include "platform/resource_tables.h"
#include "platform/screen_lock.h"
#include "platform/window.h"
#include "resources/resource_tables.h"

#include <string>

namespace {

// The command line is the arguments joined by single spaces, as the mode table compares
// it whole.
std::string CommandLine(int argc, char** argv) {
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            line += ' ';
        line += argv[i];
    }
    return line;
}

} // namespace

int main(int argc, char** argv) {
    SetProgramResources(ResourceTables());
    // The help and version texts, and the line that refuses an unknown option, need no
    // windowing application at all.
    const std::string givenLine = CommandLine(argc, argv);
    if (SelectsTextMode(givenLine.c_str()))
        return WinMain(ProgramInstance(), nullptr, givenLine.c_str(), SW_SHOWNORMAL);
    // The saver on an X server is the locker, which starts this program as its drawing.
    BecomeLockerWhereItLocks(givenLine.c_str(), argv);
    // The windowing system takes its own arguments (such as -platform) out first. In
    // module mode the saver reaches the display itself, so the windowing application
    // needs no connection of its own, and a SIGTERM or SIGINT during its start-up is held
    // until the module can end its show on it. Where there is no desktop, the saver and
    // the configuration end with one line and their exit codes.
    // Standard error holds the program's own lines only: the windowing system's notes
    // about its environment (a runtime folder it does not like) are dropped.
    QuietWindowingMessages();
    const bool module = SelectsModuleMode(givenLine.c_str()) != 0;
    if (module) {
        HoldTerminationSignals();
        StartApplicationWithoutDesktop(argc, argv);
    } else {
        SetExitCodeWithoutDesktop(ExitCodeWithoutDesktop(givenLine.c_str()));
        // Before the display is reached: the saver goes on in a process of its own, and
        // this one ends once that has locked the screen.
        if (SelectsDetachedSaver(givenLine.c_str()) && !DrawingForLocker())
            DetachUntilLocked();
        StartApplication(argc, argv);
    }
    const std::string commandLine = CommandLine(argc, argv);
    // Every program is its own instance here: there is never a previous instance, and a
    // running saver is found by its lock instead.
    const int exitCode = WinMain(ProgramInstance(), nullptr, commandLine.c_str(), SW_SHOWNORMAL);
    // A module ends as soon as its windows are gone: the daemon that ends it waits.
    if (module)
        StopApplicationAndExit(exitCode);
    StopApplication();
    return exitCode;
}
