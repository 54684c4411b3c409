// quenva: the screen saver's program. "/s" runs the saver, "/c" (or anything else)
// opens the configuration.

#include "platform/app.h"
#include "platform/instance.h"
#include "platform/window.h"
#include "shell/entry.h"

#include <string>

int main(int argc, char** argv) {
    // The windowing system takes its own arguments (such as -platform) out first.
    StartApplication(argc, argv);
    // The command line is the arguments joined by single spaces, as the mode table
    // compares it whole.
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            commandLine += ' ';
        commandLine += argv[i];
    }
    // Every program is its own instance here: there is never a previous instance, and a
    // running saver is found by its lock instead.
    const int exitCode = WinMain(ProgramInstance(), nullptr, commandLine.c_str(), SW_SHOWNORMAL);
    StopApplication();
    return exitCode;
}
