#include "app/entry.h"

#include "app/shown_saver.h"
#include "dialogs/configure_dialog.h"
#include "platform/dialog.h"
#include "platform/gdi.h"
#include "platform/host_window.h"
#include "platform/instance.h"
#include "platform/locker_link.h"
#include "platform/message_loop.h"
#include "platform/screen_lock.h"
#include "platform/text.h"
#include "platform/window.h"
#include "resources/tresk.h"
#include "saver/saver_window.h"
#include "settings/profile_store.h"
#include "shared/shell_state.h"
#include "shared/shell_strings.h"
#include "shell/help_hook.h"
#include "shell/password_gate.h"
#include "shell/profile_failure.h"
#include "shell/program_texts.h"

#include <cstdio>
#include <string>
#include <vector>

const char SaverClassName[] = "WindowsScreenSaverClass";

namespace {

enum class Mode {
    Saver,
    OwnedConfiguration,
    Configuration,
    Module,
    Window,
    BadOptionLine, // a module or saver line with a word or a value that it does not take
    UnknownOption, // a line that starts with "--" and is no line of the program's
    Help,
    Version
};

struct ModeRow {
    const char* form;
    Mode mode;
    BOOL needsHostInEnvironment; // the row counts only when the environment names a window
};

// The command line is compared whole with each form, without regard to case; the saver
// forms come first. An empty line with a window named in the environment is how a
// screen-saver daemon may start a module. "--help" (or "-h") and "--version" print a text
// and end. A saver form followed by setting options runs the saver with them; a module
// line (below) is read word by word; a line that starts with "--" and is none of these is
// refused. Any other text, the empty one among them, opens the configuration without
// owner.
constexpr ModeRow kModes[] = {
    {"/s", Mode::Saver, 0},
    {"-s", Mode::Saver, 0},
    {"s", Mode::Saver, 0},
    {"/c", Mode::OwnedConfiguration, 0},
    {"-c", Mode::OwnedConfiguration, 0},
    {"c", Mode::OwnedConfiguration, 0},
    {"", Mode::Module, 1},
    {"--help", Mode::Help, 0},
    {"-h", Mode::Help, 0},
    {"--version", Mode::Version, 0},
};

// The words of a module line: a screen-saver daemon starts its modules with "-root" (the
// daemon and its settings preview name their window in the environment), "-window-id ID",
// or both ("-root --window-id ID" is its preview), and hands the options on with one dash
// or two. "-window" shows it in a window of its own, as the daemon's modules do when run
// by hand, and "-fps" draws the frame rate over the picture; the settings' options (the
// profile store's table) set a setting for the run. A line whose first word is one of
// these is a module line; each of its words must be one too. Without "-root" or
// "-window-id" it is shown in a window of its own.
enum class ModuleWordKind { Root, WindowId, Window, Fps };

struct ModuleWord {
    const char* word;
    ModuleWordKind kind;
};

constexpr ModuleWord kModuleWords[] = {
    {"-root", ModuleWordKind::Root},
    {"--root", ModuleWordKind::Root},
    {"-window-id", ModuleWordKind::WindowId},
    {"--window-id", ModuleWordKind::WindowId},
    {"-window", ModuleWordKind::Window},
    {"--window", ModuleWordKind::Window},
    {"-fps", ModuleWordKind::Fps},
    {"--fps", ModuleWordKind::Fps},
};

struct ChosenMode {
    Mode mode;
    std::string windowId; // the last "-window-id" given, its text
    BOOL windowIdGiven;
    std::string badWord; // what is wrong with a module line, one line
    BOOL fps = 0;
    BOOL detached = 0; // a saver line's "-f": the start returns once the screen is locked
};

// The word of a saver line by which its start returns once the screen is locked, the
// saver going on in the background (so that an idle daemon that waits for it can go on).
bool IsDetachWord(const std::string& word) {
    return lstrcmpi(word.c_str(), "-f") == 0 || lstrcmpi(word.c_str(), "--daemonize") == 0;
}

// The one line for a line of two dashes that is no line of the program's: a word that it
// does not know, or "--help" or "--version" with more after it.
std::string UnknownOptionLine(const std::string& first) {
    for (const char* alone : {"--help", "--version"}) {
        if (lstrcmpi(first.c_str(), alone) == 0)
            return first + " takes nothing after it; see quenva --help";
    }
    return "unknown option \"" + first + "\"; see quenva --help";
}

const ModuleWord* FindModuleWord(const std::string& word) {
    for (const ModuleWord& row : kModuleWords) {
        if (lstrcmpi(word.c_str(), row.word) == 0)
            return &row;
    }
    return nullptr;
}

// The line's words, split at single spaces as the arguments were joined.
std::vector<std::string> WordsOf(const char* line) {
    std::vector<std::string> words;
    std::string word;
    for (const char* c = line;; ++c) {
        if (*c == ' ' || *c == '\0') {
            words.push_back(word);
            word.clear();
            if (*c == '\0')
                break;
        } else {
            word += *c;
        }
    }
    return words;
}

// Whether the word is one of the saver's forms, which setting options may follow.
bool IsSaverWord(const std::string& word) {
    for (const ModeRow& row : kModes) {
        if (row.mode == Mode::Saver && lstrcmpi(word.c_str(), row.form) == 0)
            return true;
    }
    return false;
}

// Whether words[i] is a setting option (taken or refused); nothing is kept for the run.
bool IsSettingOption(const std::vector<std::string>& words, size_t i) {
    std::string refused;
    const bool option = TakeSettingOption(words, &i, &refused) != OptionTaken::NotAnOption;
    ForgetSettingOptions();
    return option;
}

// A saver line: its first word a saver form, every later word a setting option's, whose
// values hold for the run as a module line's do.
ChosenMode ChooseSaverLine(const std::vector<std::string>& words) {
    BOOL detached = 0;
    for (size_t i = 1; i < words.size(); ++i) {
        if (IsDetachWord(words[i])) {
            detached = 1;
            continue;
        }
        std::string refused;
        const OptionTaken taken = TakeSettingOption(words, &i, &refused);
        if (taken == OptionTaken::Refused)
            return {Mode::BadOptionLine, {}, 0, refused};
        if (taken == OptionTaken::NotAnOption)
            return {Mode::BadOptionLine,
                    {},
                    0,
                    "\"" + words[i] + "\" is not a setting option (the saver takes those only)"};
    }
    ChosenMode chosen{Mode::Saver, {}, 0, {}};
    chosen.detached = detached;
    return chosen;
}

ChosenMode ChooseMode(const char* commandLine) {
    // Only a module or saver line's own options hold for the run.
    ForgetSettingOptions();
    for (const ModeRow& row : kModes) {
        if (row.needsHostInEnvironment && !HostWindowInEnvironment())
            continue;
        if (lstrcmpi(commandLine, row.form) == 0)
            return {row.mode, {}, 0, {}};
    }
    const std::vector<std::string> words = WordsOf(commandLine);
    // "/s x" opens the configuration, as any other text does; "/s -x-reps 4" is a saver line.
    if (IsSaverWord(words.front()) && words.size() > 1 &&
        (IsSettingOption(words, 1) || IsDetachWord(words[1])))
        return ChooseSaverLine(words);
    if (FindModuleWord(words.front()) == nullptr && !IsSettingOption(words, 0)) {
        // A word of two dashes is always meant as an option: one that the program does not
        // know is a mistake to be told, not a reason to open the dialog (a daemon would
        // open it at every idle time).
        if (words.front().rfind("--", 0) == 0)
            return {Mode::UnknownOption, {}, 0, UnknownOptionLine(words.front())};
        return {Mode::Configuration, {}, 0, {}};
    }
    ChosenMode chosen{Mode::Module, {}, 0, {}};
    std::string refused;
    BOOL root = 0, window = 0;
    for (size_t i = 0; i < words.size(); ++i) {
        const ModuleWord* row = FindModuleWord(words[i]);
        if (row == nullptr) {
            const OptionTaken taken = TakeSettingOption(words, &i, &refused);
            if (taken == OptionTaken::Refused)
                return {Mode::BadOptionLine, {}, 0, refused};
            if (taken == OptionTaken::NotAnOption)
                return {Mode::BadOptionLine,
                        {},
                        0,
                        "\"" + words[i] +
                            "\" is not an option of a module (-root, -window-id ID, -window, "
                            "-fps, or a setting's)"};
        } else if (row->kind == ModuleWordKind::WindowId) {
            // A missing id is an empty one, which the window's lookup reports.
            chosen.windowId = i + 1 < words.size() ? words[++i] : std::string();
            chosen.windowIdGiven = 1;
        } else if (row->kind == ModuleWordKind::Root) {
            root = 1;
        } else if (row->kind == ModuleWordKind::Window) {
            window = 1;
        } else {
            chosen.fps = 1;
        }
    }
    const BOOL daemonWindow = root || chosen.windowIdGiven;
    if (window && daemonWindow)
        return {Mode::BadOptionLine,
                {},
                0,
                "-window (a window of its own) goes with neither -root nor -window-id "
                "(a window of another program)"};
    if (!daemonWindow)
        chosen.mode = Mode::Window;
    return chosen;
}

// The program's icon resource, the class icon.
constexpr int ProgramIcon = 100;

// Class style CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_SAVEBITS.
constexpr UINT SaverClassStyle = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_SAVEBITS;

} // namespace

BOOL RegisterSaverClass(HINSTANCE instance) {
    return RegisterSaverClass(instance, SCREENSAVERPROC);
}

BOOL RegisterSaverClass(HINSTANCE instance, WNDPROC procedure) {
    WNDCLASS wc{};
    wc.style = SaverClassStyle;
    wc.lpfnWndProc = procedure;
    wc.cbClsExtra = 0;
    wc.cbWndExtra = 0;
    wc.hInstance = instance;
    wc.hIcon = LoadIcon(instance, ProgramIcon);
    wc.hCursor = nullptr; // the window procedures hide the cursor
    wc.hbrBackground = GetStockObject(BLACK_BRUSH);
    wc.lpszMenuName = nullptr;
    wc.lpszClassName = SaverClassName;
    return RegisterClass(&wc) != 0 ? 1 : 0;
}

BOOL CreateSaverWindow(HINSTANCE instance, HINSTANCE previous) {
    // Another copy running: on this desktop every program is its own instance, so the
    // running saver holds a lock instead, which ends with it however it ends.
    // The drawing of a locker is not another copy: the locker holds the lock.
    if (previous != nullptr || (!DrawingForLocker() && !ClaimSaverInstance()))
        return 0;
    if (!RegisterSaverClass(instance))
        return 0;
    SetScreenLockWanted(ReadProtectionFlag() != 0 ? 1 : 0);
    // The title is empty, so that the prompt time-out never finds the saver window. The
    // window covers the whole desktop, every screen of it.
    SaverWindow =
        CreateWindowEx(WS_EX_TOPMOST, SaverClassName, "", WS_POPUP | WS_VISIBLE,
                       GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
                       GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN),
                       nullptr, nullptr, instance, nullptr);
    return SaverWindow != nullptr ? 1 : 0;
}

BOOL CreateModuleWindow(HINSTANCE instance, const char* windowId) {
    // No lock: the daemon runs one module on each of its screens, and its settings preview
    // one more, all at once.
    HWND host = OpenHostWindow(windowId);
    if (host == nullptr ||
        !RegisterSaverClass(instance, ShowOptions.ShowFps ? ShownSaverProc : SCREENSAVERPROC))
        return 0;
    RECT area;
    GetClientRect(host, &area);
    SaverWindow = CreateWindowEx(0, SaverClassName, "", WS_CHILD | WS_VISIBLE, 0, 0, area.right,
                                 area.bottom, host, nullptr, instance, nullptr);
    if (SaverWindow == nullptr)
        return 0;
    // The daemon ends its modules with SIGTERM; the saver then ends as after input.
    if (!DestroyWindowOnTermination(SaverWindow)) {
        DestroyWindow(SaverWindow);
        return 0;
    }
    return 1;
}

BOOL SelectsModuleMode(const char* commandLine) {
    const Mode mode = ChooseMode(commandLine != nullptr ? commandLine : "").mode;
    return mode == Mode::Module || mode == Mode::BadOptionLine ? 1 : 0;
}

BOOL SelectsDetachedSaver(const char* commandLine) {
    const ChosenMode chosen = ChooseMode(commandLine != nullptr ? commandLine : "");
    return chosen.mode == Mode::Saver && chosen.detached ? 1 : 0;
}

BOOL SelectsTextMode(const char* commandLine) {
    const Mode mode = ChooseMode(commandLine != nullptr ? commandLine : "").mode;
    return mode == Mode::Help || mode == Mode::Version || mode == Mode::UnknownOption ? 1 : 0;
}

int16_t ExitCodeWithoutDesktop(const char* commandLine) {
    // The saver ends as when its window cannot be made; the configuration with 1.
    return ChooseMode(commandLine != nullptr ? commandLine : "").mode == Mode::Saver ? 0 : 1;
}

int16_t RunSaverLoop() {
    MSG msg;
    while (GetMessage(&msg, nullptr, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return int16_t(msg.wParam);
}

int16_t PrepareConfiguration(HINSTANCE instance) {
    (void)instance;
    return 1;
}

int16_t RunConfiguration(HINSTANCE instance, BOOL hasOwner) {
    // Procedure instances are not needed on this desktop, so step 1 cannot fail.
    HWND owner = hasOwner ? GetActiveWindow() : nullptr;
    if (PrepareConfiguration(instance) != 0) {
        SaverWindow = nullptr;
        DialogBox(instance, IDD_CONFIGURE, owner, SCREENSAVERCONFIGUREDIALOG);
    }
    return 1;
}

int16_t WinMain(HINSTANCE instance, HINSTANCE previous, const char* commandLine, int show) {
    (void)show;
    InstanceHandle = instance;
    // This desktop has no pen extension (GetSystemMetrics(SM_PENWINDOWS) answers 0), so
    // there is no pen registration to make or undo.
    LoadSectionName();
    HelpRequestMessage = RegisterWindowMessage(SectionName);
    // The F1 hook, only with a help request message to post.
    InstallHelpHook();

    int16_t exitCode = 0;
    const ChosenMode chosen = ChooseMode(commandLine != nullptr ? commandLine : "");
    ShowOptions.InWindow = chosen.mode == Mode::Window ? 1 : 0;
    ShowOptions.ShowFps = chosen.fps;
    // A profile that cannot be read might hold the protection flag: no saver then.
    if (chosen.mode == Mode::Saver && !SaverProfileReadable())
        exitCode = 1;
    else if (chosen.mode == Mode::Saver) {
        exitCode = CreateSaverWindow(instance, previous) ? RunSaverLoop() : int16_t(0);
        // A locker's drawing tells it that the show is over; the locker alone decides
        // whether that ends the lock (only where no password is asked for).
        if (DrawingForLocker())
            TellLocker(LockerKind::Ended);
    } else if (chosen.mode == Mode::Module)
        exitCode =
            CreateModuleWindow(instance, chosen.windowIdGiven ? chosen.windowId.c_str() : nullptr)
                ? RunSaverLoop()
                : int16_t(1);
    else if (chosen.mode == Mode::Window)
        exitCode = CreateSaverInWindow(instance) ? RunSaverLoop() : int16_t(1);
    else if (chosen.mode == Mode::Help)
        PrintProgramHelp();
    else if (chosen.mode == Mode::Version)
        PrintProgramVersion();
    else if (chosen.mode == Mode::BadOptionLine || chosen.mode == Mode::UnknownOption) {
        std::fprintf(stderr, "quenva: %s\n", chosen.badWord.c_str());
        exitCode = chosen.mode == Mode::UnknownOption ? 2 : 1;
    } else
        exitCode = RunConfiguration(instance, chosen.mode == Mode::OwnedConfiguration ? 1 : 0);
    RemoveHelpHook();
    return exitCode;
}
