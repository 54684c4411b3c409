#include "shell/password_dialogs.h"

#include "platform/dialog.h"
#include "platform/locker_link.h"
#include "platform/message_loop.h"
#include "platform/messages.h"
#include "platform/timer.h"
#include "platform/window.h"
#include "resources/tresk.h"
#include "shared/shell_state.h"
#include "shell/password.h"

#include <algorithm>

PasswordDialogsRecord PasswordDialogs;

namespace {

HINSTANCE InstanceOf(HWND window) {
    return reinterpret_cast<HINSTANCE>(GetWindowWord(window, GWW_HINSTANCE));
}

// Centred on the screen, size unchanged: half the screen's size less half the dialog's,
// each halving truncated toward zero (the window manager's centring rule).
void CentreOnScreen(HWND dialog) {
    RECT r;
    GetWindowRect(dialog, &r);
    const RECT screen{0, 0, int16_t(GetSystemMetrics(SM_CXSCREEN)),
                      int16_t(GetSystemMetrics(SM_CYSCREEN))};
    const POINT corner = CentredCorner(screen, r.right - r.left, r.bottom - r.top);
    MoveWindow(dialog, corner.x, corner.y, r.right - r.left, r.bottom - r.top, 0);
}

// The timer of the wait after a wrong login password.
constexpr UINT FailDelayTimer = 1;

bool TypedPasswordIsRight(HWND dialog) {
    char typed[PasswordBufferSize] = {};
    GetDlgItemText(dialog, IDC_PASSWORD, typed, PasswordBufferSize);
    // Under a locker the locker checks it: this process holds no lock of its own.
    if (DrawingForLocker()) {
        const bool right = AskLocker(typed).right;
        WipeSecret(typed, sizeof typed);
        return right;
    }
    char stored[PasswordBufferSize] = {};
    ReadStoredPassword(stored);
    const bool right = CheckPassword(typed, stored) != 0;
    WipeSecret(typed, sizeof typed);
    WipeSecret(stored, sizeof stored);
    return right;
}

// The login password through PAM. The field is emptied before the check, so that the
// text stays nowhere once it is done. A wrong password comes with the delay, in whole
// milliseconds, that PAM asks it to wait (0 where it asks none).
struct LoginAnswer {
    bool right;
    UINT delayMs;
};

LoginAnswer CheckLoginPasswordOfField(HWND dialog) {
    char typed[LoginPasswordLength + 1] = {};
    GetDlgItemText(dialog, IDC_PASSWORD, typed, sizeof typed);
    SetDlgItemText(dialog, IDC_PASSWORD, "");
    if (DrawingForLocker()) {
        const LockerAnswer answer = AskLocker(typed);
        WipeSecret(typed, sizeof typed);
        return {answer.right, UINT(answer.right ? 0 : std::min(answer.delayMs, 60000u))};
    }
    const LoginCheck check = CheckTypedLoginPassword(typed);
    WipeSecret(typed, sizeof typed);
    if (check.right == 1)
        return {true, 0};
    return {false, UINT((check.delayMicroseconds + 999) / 1000)};
}

void EnablePromptInput(HWND dialog, BOOL enable) {
    for (int id : {IDC_PASSWORD, IDOK, IDCANCEL})
        EnableWindow(GetDlgItem(dialog, id), enable);
}

// A wrong password: the notice, owned by the prompt, then the prompt ends with 0.
void ShowWrongPasswordNotice(HWND dialog) {
    // Set before DialogBox, since the notice deactivates the prompt while that call still runs;
    // with the flag at 0 the prompt would answer 1 and hold on to its active state.
    PasswordDialogs.NoticeOpen = 1;
    // When the notice cannot be shown the prompt goes on as if it had been dismissed.
    DialogBox(InstanceOf(dialog), IDD_INVALIDPASSWORD, dialog, DLGINVALIDPASSWORD);
    PasswordDialogs.NoticeOpen = 0;
}

bool IsSwitchCommand(WPARAM command) {
    return command == SC_NEXTWINDOW || command == SC_PREVWINDOW;
}

} // namespace

BOOL DLGGETPASSWORD(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    (void)lParam;
    switch (message) {
    case WM_INITDIALOG:
        SendDlgItemMessage(dialog, IDC_DIALOGICON, STM_SETICON,
                           reinterpret_cast<WPARAM>(LoadIcon(nullptr, IDI_EXCLAMATION)), 0);
        SetWindowText(dialog, ShortName);
        CentreOnScreen(dialog);
        PasswordDialogs.Source = ReadPasswordSource();
        PasswordDialogs.FailDelayRunning = 0;
        PostMessage(GetDlgItem(dialog, IDC_PASSWORD), EM_LIMITTEXT,
                    WPARAM(PromptPasswordLength(PasswordDialogs.Source)), 0);
        ShowWindow(dialog, SW_SHOWNORMAL);
        EnableMenuItem(GetSystemMenu(dialog, 0), UINT(SC_CLOSE), MF_BYCOMMAND | MF_GRAYED);
        return 1; // the focus goes to the password field
    case WM_COMMAND:
        switch (LOWORD(uint32_t(wParam))) {
        case IDOK:
            if (PasswordDialogs.FailDelayRunning)
                return 0;
            if (PasswordDialogs.Source == PasswordSource::Login) {
                const LoginAnswer answer = CheckLoginPasswordOfField(dialog);
                if (answer.right) {
                    EndDialog(dialog, 1);
                    return 1;
                }
                // The notice waits until the delay is over, the prompt greyed and the
                // loop running meanwhile (the lock keeps watching the screen). Without
                // its timer the notice comes at once rather than never.
                if (answer.delayMs > 0 &&
                    SetTimer(dialog, FailDelayTimer, answer.delayMs, nullptr) != 0) {
                    PasswordDialogs.FailDelayRunning = 1;
                    EnablePromptInput(dialog, 0);
                    return 0;
                }
            } else if (TypedPasswordIsRight(dialog)) {
                EndDialog(dialog, 1);
                return 1;
            }
            ShowWrongPasswordNotice(dialog);
            EndDialog(dialog, 0);
            return 0;
        case IDCANCEL:
            // Not while a wrong password's delay runs: a new prompt would skip it.
            if (PasswordDialogs.FailDelayRunning)
                return 0;
            EndDialog(dialog, 0);
            return 0;
        }
        return 0;
    case WM_TIMER:
        if (wParam != FailDelayTimer || !PasswordDialogs.FailDelayRunning)
            return 0;
        KillTimer(dialog, FailDelayTimer);
        PasswordDialogs.FailDelayRunning = 0;
        ShowWrongPasswordNotice(dialog);
        EndDialog(dialog, 0);
        return 1;
    case WM_ACTIVATE:
    case WM_ACTIVATEAPP:
    case WM_NCACTIVATE:
        // Keeps its active state, unless the notice is taking it.
        return wParam == 0 && !PasswordDialogs.NoticeOpen ? 1 : 0;
    case WM_SYSCOMMAND:
        if (IsSwitchCommand(wParam))
            return PasswordDialogs.NoticeOpen ? 0 : 1;
        if (wParam == SC_CLOSE || wParam == SC_TASKLIST || wParam == SC_HOTKEY)
            return 1;
        return 0;
    }
    return 0;
}

BOOL DLGINVALIDPASSWORD(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    (void)lParam;
    switch (message) {
    case WM_INITDIALOG:
        // The record outlives each notice, so the 1 left by an earlier one has to be cleared here.
        PasswordDialogs.NoticeDismissed = 0;
        SendDlgItemMessage(dialog, IDC_DIALOGICON, STM_SETICON,
                           reinterpret_cast<WPARAM>(LoadIcon(nullptr, IDI_HAND)), 0);
        ShowWindow(dialog, SW_SHOWNORMAL);
        SetWindowText(dialog, ShortName);
        return 1;
    case WM_COMMAND:
        // Set before EndDialog, so that the deactivation that comes with closing is no longer held
        // back by the WM_NCACTIVATE case.
        PasswordDialogs.NoticeDismissed = 1;
        EndDialog(dialog, 1);
        return 1;
    case WM_NCACTIVATE:
        return wParam == 0 && !PasswordDialogs.NoticeDismissed ? 1 : 0;
    case WM_SYSCOMMAND:
        if (IsSwitchCommand(wParam))
            return 1;
        if (wParam == SC_TASKLIST || wParam == SC_HOTKEY)
            return 1;
        return 0; // Close included: carried out
    }
    return 0;
}
