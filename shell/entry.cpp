#include "shell/entry.h"

#include "dialogs/configure_dialog.h"
#include "platform/dialog.h"
#include "platform/gdi.h"
#include "platform/instance.h"
#include "platform/message_loop.h"
#include "platform/text.h"
#include "platform/window.h"
#include "resources/tresk.h"
#include "saver/saver_window.h"
#include "shell/help_hook.h"
#include "shell/shell_state.h"
#include "shell/shell_strings.h"

const char SaverClassName[] = "WindowsScreenSaverClass";

namespace {

enum class Mode { Saver, OwnedConfiguration, Configuration };

struct ModeRow {
    const char* form;
    Mode mode;
};

// The command line is compared whole with each form, without regard to case; the saver
// forms come first. Any other text, the empty one included, opens the configuration
// without owner.
constexpr ModeRow kModes[] = {
    {"/s", Mode::Saver},
    {"-s", Mode::Saver},
    {"s", Mode::Saver},
    {"/c", Mode::OwnedConfiguration},
    {"-c", Mode::OwnedConfiguration},
    {"c", Mode::OwnedConfiguration},
};

Mode ChooseMode(const char* commandLine) {
    for (const ModeRow& row : kModes) {
        if (lstrcmpi(commandLine, row.form) == 0)
            return row.mode;
    }
    return Mode::Configuration;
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
    const Mode mode = ChooseMode(commandLine != nullptr ? commandLine : "");
    if (mode == Mode::Saver)
        exitCode = CreateSaverWindow(instance, previous) ? RunSaverLoop() : int16_t(0);
    else
        exitCode = RunConfiguration(instance, mode == Mode::OwnedConfiguration ? 1 : 0);
    RemoveHelpHook();
    return exitCode;
}
