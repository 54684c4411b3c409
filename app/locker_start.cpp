#include "app/locker_start.h"

#include "app/entry.h"
#include "platform/dialog_template.h"
#include "platform/instance.h"
#include "platform/locker_link.h"
#include "platform/resource_tables.h"
#include "platform/screen_lock.h"
#include "resources/tresk.h"
#include "shared/shell_state.h"
#include "shared/shell_strings.h"
#include "shell/profile_failure.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr const char* kLockerProgram = "quenva-locker";

bool Set(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

// Whether the toolkit runs this process on an X server of its own: a display named, no
// other platform asked for, and no Wayland session. Through XWayland (QT_QPA_PLATFORM=xcb
// in a Wayland session) the compositor decides which X window has its keyboard, and the
// saver holds its lock there by itself, as one process.
bool OnXServer() {
    if (!Set("DISPLAY") || Set("WAYLAND_DISPLAY")) {
        return false;
    }
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    return platform == nullptr || *platform == '\0' || std::strncmp(platform, "xcb", 3) == 0;
}

std::string ThisProgram() {
    char path[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) {
        return {};
    }
    path[length] = '\0';
    return path;
}

// The locker beside this program (the build tree), else in the package's folder.
std::string LockerPath(const std::string& program) {
    const std::string beside = program.substr(0, program.rfind('/') + 1) + kLockerProgram;
    if (::access(beside.c_str(), X_OK) == 0) {
        return beside;
    }
#ifdef PLIMORA_LOCKER_DIR
    const std::string installed = std::string(PLIMORA_LOCKER_DIR) + "/" + kLockerProgram;
    if (::access(installed.c_str(), X_OK) == 0) {
        return installed;
    }
#endif
    return {};
}

// The text of a template's control: by number, or the first static text with none
// that is not an icon.
std::string TemplateText(WORD dialog, int16_t id) {
    const DialogTemplate* found = FindDialogTemplate(dialog);
    if (found == nullptr) {
        return {};
    }
    for (size_t i = 0; i < found->controlCount; ++i) {
        const DialogControl& control = found->controls[i];
        const bool text = control.kind == ControlClass::Static && control.text != nullptr &&
                          (control.style & 0x0F) != SS_ICON;
        if (text && control.id == id) {
            return control.text;
        }
    }
    return {};
}

} // namespace

void BecomeLockerWhereItLocks(const char* commandLine, char** argv) {
    if (DrawingForLocker() || !OnXServer() || ExitCodeWithoutDesktop(commandLine) != 0 ||
        SelectsModuleMode(commandLine) || SelectsTextMode(commandLine)) {
        return;
    }
    // Only the saver's lines end with 0 without a desktop: the configuration's with 1.
    InstanceHandle = ProgramInstance();
    LoadSectionName();
    if (!SaverProfileReadable()) {
        std::exit(1); // as the saver itself ends, its line said
    }
    const std::string program = ThisProgram();
    const std::string locker = LockerPath(program);
    const ProgramFacts& facts = ProgramResources().facts;
    if (program.empty() || locker.empty()) {
        std::fprintf(stderr, "%s: %s is missing: the saver locks the screen by itself\n",
                     facts.programName, kLockerProgram);
        return;
    }
    std::vector<std::string> words = {
        kLockerProgram,
        std::string("folder=") + facts.folderName,
        std::string("lock=") + facts.lockName,
        std::string("program=") + facts.programName,
        std::string("profile=") + ShellStrings.ProfileFile,
        std::string("shared=") + ShellStrings.SharedSection,
        std::string("password=") + ShellStrings.PasswordKey,
        std::string("protected=") + ShellStrings.ProtectedKey,
        std::string("section=") + SectionName,
        std::string("caption=") + ShortName,
        "prompt=" + TemplateText(IDD_GETPASSWORD, -1),
        "label=" + TemplateText(IDD_GETPASSWORD, IDC_PASSWORDLABEL),
        "wrong=" + TemplateText(IDD_INVALIDPASSWORD, -1),
    };
    // A start that returns once the screen is locked: this process waits here, and the
    // locker in the new one says when its cover and grabs hold.
    if (SelectsDetachedSaver(commandLine)) {
        DetachUntilLocked();
        const int report = LockedReportForNewProgram();
        if (report >= 0) {
            words.push_back("locked=" + std::to_string(report));
        }
    }
    words.push_back("--");
    words.push_back(program);
    for (char** word = argv + 1; *word != nullptr; ++word) {
        words.push_back(*word);
    }
    std::vector<char*> pointers;
    for (std::string& word : words) {
        pointers.push_back(word.data());
    }
    pointers.push_back(nullptr);
    ::execv(locker.c_str(), pointers.data());
    std::fprintf(stderr, "%s: cannot start %s: %s: the saver locks the screen by itself\n",
                 facts.programName, locker.c_str(), std::strerror(errno));
}
