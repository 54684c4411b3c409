/*
 * Turns the reason a profile could not be read or written into a message that names the file: a
 * line on standard error before the saver starts, a box for the dialogs. ProfileReadProblem gives
 * the reason for reading, and an empty one means there is nothing to tell; for writing, the caller
 * brings it. The file name comes from ShellStrings, which only SaverProfileReadable loads here, so
 * the two box functions count on its being loaded already.
 */
#include "shell/profile_failure.h"

#include "platform/dialog.h"
#include "platform/profile.h"
#include "shared/shell_state.h"
#include "shared/shell_strings.h"

#include <cstdio>

namespace {

const char FailureCaption[] = "Quenvale";

std::string ProfileName() {
    return ProfileFilePath(ShellStrings.ProfileFile);
}

} // namespace

BOOL SaverProfileReadable() {
    // Comes first because the check below takes the file name from ShellStrings.
    LoadShellStrings();
    const std::string problem = ProfileReadProblem(ShellStrings.ProfileFile);
    if (problem.empty())
        return 1;
    std::fprintf(stderr, "quenva: the settings file %s cannot be read: %s\n", ProfileName().c_str(),
                 problem.c_str());
    return 0;
}

void WarnOfUnreadableProfile(HWND dialog) {
    const std::string problem = ProfileReadProblem(ShellStrings.ProfileFile);
    if (problem.empty())
        return;
    const std::string text = "The settings file " + ProfileName() + " cannot be read: " + problem +
                             ".\n\nThe dialog shows the default settings, and the file is left "
                             "as it is.";
    MessageBox(dialog, text.c_str(), FailureCaption, MB_ICONEXCLAMATION);
}

void ShowProfileWriteFailure(HWND dialog, const std::string& reason) {
    const std::string text = "The settings could not be saved in " + ProfileName() + ": " + reason +
                             ".\n\nThe file is left as it was.";
    MessageBox(dialog, text.c_str(), FailureCaption, MB_ICONHAND);
}
