#include "shell/entry.h"

#include "dialogs/configure_dialog.h"
#include "platform/dialog.h"
#include "platform/gdi.h"
#include "platform/host_window.h"
#include "platform/instance.h"
#include "platform/message_loop.h"
#include "platform/text.h"
#include "platform/window.h"
#include "resources/tresk.h"
#include "saver/saver_window.h"
#include "shell/help_hook.h"
#include "shell/shell_state.h"
#include "shell/shell_strings.h"

#include <cstring>
#include <string>

const char SaverClassName[] = "WindowsScreenSaverClass";

namespace {

enum class Mode { Saver, OwnedConfiguration, Configuration, Module };

// What follows a form on the command line: nothing (the form is the whole line), or a
// window id (the form, one space, the id; the form alone is a missing id).
enum class Follows { Nothing, WindowId };

struct ModeRow {
    const char* form;
    Mode mode;
    Follows follows;
    BOOL needsHostInEnvironment; // the row counts only when the environment names a window
};

// The command line is compared with each form, without regard to case; the saver forms
// come first. Module mode is the way a screen-saver daemon starts its modules: "-root"
// (its settings preview and the daemon itself name their window in the environment),
// "-window-id ID", or nothing at all with the window in the environment. The daemon
// hands its modules' options on with two dashes, so those spellings count too. Any other
// text, the empty one included, opens the configuration without owner.
constexpr ModeRow kModes[] = {
    {"/s", Mode::Saver, Follows::Nothing, 0},
    {"-s", Mode::Saver, Follows::Nothing, 0},
    {"s", Mode::Saver, Follows::Nothing, 0},
    {"/c", Mode::OwnedConfiguration, Follows::Nothing, 0},
    {"-c", Mode::OwnedConfiguration, Follows::Nothing, 0},
    {"c", Mode::OwnedConfiguration, Follows::Nothing, 0},
    {"-root", Mode::Module, Follows::Nothing, 0},
    {"--root", Mode::Module, Follows::Nothing, 0},
    {"-window-id", Mode::Module, Follows::WindowId, 0},
    {"--window-id", Mode::Module, Follows::WindowId, 0},
    {"", Mode::Module, Follows::Nothing, 1},
};

struct ChosenMode {
    Mode mode;
    const char* windowId; // the id's text for "-window-id", else null
};

// The text after the row's form when the line has that form, else null.
const char* AfterForm(const char* line, const ModeRow& row) {
    if (row.follows == Follows::Nothing)
        return lstrcmpi(line, row.form) == 0 ? line + std::strlen(line) : nullptr;
    const size_t length = std::strlen(row.form);
    if (std::strlen(line) < length || lstrcmpi(std::string(line, length).c_str(), row.form) != 0)
        return nullptr;
    if (line[length] == '\0')
        return line + length;
    return line[length] == ' ' ? line + length + 1 : nullptr;
}

ChosenMode ChooseMode(const char* commandLine) {
    for (const ModeRow& row : kModes) {
        if (row.needsHostInEnvironment && !HostWindowInEnvironment())
            continue;
        const char* rest = AfterForm(commandLine, row);
        if (rest != nullptr)
            return {row.mode, row.follows == Follows::WindowId ? rest : nullptr};
    }
    return {Mode::Configuration, nullptr};
}

// The program's icon resource, the class icon.
constexpr int ProgramIcon = 100;

// Class style CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_SAVEBITS.
constexpr UINT SaverClassStyle = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_SAVEBITS;

} // namespace

BOOL RegisterSaverClass(HINSTANCE instance) {
    WNDCLASS wc{};
    wc.style = SaverClassStyle;
    wc.lpfnWndProc = SCREENSAVERPROC;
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
    if (previous != nullptr || !ClaimSaverInstance())
        return 0;
    if (!RegisterSaverClass(instance))
        return 0;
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
    if (host == nullptr || !RegisterSaverClass(instance))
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
    return ChooseMode(commandLine != nullptr ? commandLine : "").mode == Mode::Module ? 1 : 0;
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
    if (chosen.mode == Mode::Saver)
        exitCode = CreateSaverWindow(instance, previous) ? RunSaverLoop() : int16_t(0);
    else if (chosen.mode == Mode::Module)
        exitCode = CreateModuleWindow(instance, chosen.windowId) ? RunSaverLoop() : int16_t(1);
    else
        exitCode = RunConfiguration(instance, chosen.mode == Mode::OwnedConfiguration ? 1 : 0);
    RemoveHelpHook();
    return exitCode;
}
