// The password gate over the running saver: the prompt and the notice as their
// templates give them, the right password in any case, a wrong one, the time-out, and
// no second prompt while one is shown. Everything runs inside the real modal loops.

#include "tests/support/saver_fixture.h"

#include "platform/cursor.h"
#include "platform/dialog.h"
#include "platform/messages.h"
#include "platform/window_testing.h"
#include "shell/password.h"

#include <QLineEdit>
#include <QTest>

namespace {

constexpr int PasswordField = 107;
constexpr int IconControl = 108;

class PasswordPromptTest : public SaverFixture {
  protected:
    // Protection on, with `password` stored (none when null).
    void Protect(const char* password, const char* flag = "1") {
        WriteProfile(std::string("[ScreenSaver.Tresk]\nPWProtected=") + flag + "\n");
        LoadShellStrings();
        if (password != nullptr)
            StorePassword(password);
    }

    // Types into the prompt's field as a user would.
    static void Type(HWND dialog, const char* text) {
        QWidget* field = WidgetOf(GetDlgItem(dialog, PasswordField));
        ASSERT_NE(field, nullptr);
        QTest::keyClicks(field, text);
    }
    static void Press(HWND dialog, Qt::Key key) {
        QTest::keyClick(WidgetOf(GetDlgItem(dialog, PasswordField)), key);
    }
    static std::string FieldText(HWND dialog) {
        char buffer[64] = {};
        GetDlgItemText(dialog, PasswordField, buffer, sizeof buffer);
        return buffer;
    }
    // Starts a close attempt with a key; returns when the gate has answered.
    void PressKeyOnSaver() { SendMessage(SaverWindow, WM_KEYDOWN, 'K', 0); }
};

TEST_F(PasswordPromptTest, PromptIsShownAsItsTemplateGivesIt) {
    Protect("Secret");
    MakeSaver();
    bool checked = false;
    WhenWindowAppears("Tresk", [&](HWND dialog) {
        checked = true;
        char title[40] = {};
        GetWindowText(dialog, title, sizeof title);
        EXPECT_STREQ(title, "Tresk");
        // Centred on the screen.
        RECT r;
        GetWindowRect(dialog, &r);
        EXPECT_EQ(r.left, GetSystemMetrics(SM_CXSCREEN) / 2 + (r.left - r.right) / 2);
        EXPECT_EQ(r.top, GetSystemMetrics(SM_CYSCREEN) / 2 + (r.top - r.bottom) / 2);
        EXPECT_EQ(SendDlgItemMessage(dialog, IconControl, STM_GETICON, 0, 0),
                  reinterpret_cast<LRESULT>(LoadIcon(nullptr, IDI_EXCLAMATION)));
        // The saver is paused under it, and the focus is in the field.
        EXPECT_EQ(IsWindowEnabled(SaverWindow), 0);
        EXPECT_EQ(SaverWindowState.DrawingTimer, 0);
        EXPECT_EQ(GetFocus(), GetDlgItem(dialog, PasswordField));
        // Masked, and at most 20 characters.
        auto* edit = qobject_cast<QLineEdit*>(WidgetOf(GetDlgItem(dialog, PasswordField)));
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
        Type(dialog, "abcdefghijklmnopqrstuvwxy");
        EXPECT_EQ(FieldText(dialog), "abcdefghijklmnopqrst");
        // Close is refused, from the system menu and from the window manager alike.
        SendMessage(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
        WidgetOf(dialog)->close();
        QApplication::processEvents();
        EXPECT_TRUE(IsWindow(dialog));
        EXPECT_TRUE(IsWindowVisible(dialog));
        // Switching away and losing the active state are refused too.
        EXPECT_NE(DLGGETPASSWORD(dialog, WM_SYSCOMMAND, SC_NEXTWINDOW, 0), 0);
        EXPECT_NE(DLGGETPASSWORD(dialog, WM_SYSCOMMAND, SC_TASKLIST, 0), 0);
        EXPECT_NE(DLGGETPASSWORD(dialog, WM_NCACTIVATE, 0, 0), 0);
        EXPECT_NE(DLGGETPASSWORD(dialog, WM_ACTIVATEAPP, 0, 0), 0);
        EXPECT_EQ(DLGGETPASSWORD(dialog, WM_NCACTIVATE, 1, 0), 0);
        Press(dialog, Qt::Key_Escape); // Cancel
    });
    PressKeyOnSaver();
    EXPECT_TRUE(checked);
    // Cancelled: the saver goes on, drawing again.
    EXPECT_FALSE(SaverClosed());
    EXPECT_EQ(IsWindowEnabled(SaverWindow), 1);
    EXPECT_EQ(InputWatch.PromptActive, 0);
    const int before = ScannedPixels();
    AdvanceVirtualClock(20);
    EXPECT_GT(ScannedPixels(), before);
}

TEST_F(PasswordPromptTest, RightPasswordInAnyCaseClosesTheSaver) {
    for (const char* typed : {"Secret", "SECRET", "sEcReT"}) {
        SCOPED_TRACE(typed);
        Protect("Secret");
        InputWatch = InputWatchRecord{};
        MakeSaver();
        WhenWindowAppears("Tresk", [&](HWND dialog) {
            Type(dialog, typed);
            Press(dialog, Qt::Key_Return);
        });
        PressKeyOnSaver();
        int code = -1;
        EXPECT_TRUE(SaverClosed(&code));
        EXPECT_EQ(code, 0);
        TakeQuitMessage();
    }
}

TEST_F(PasswordPromptTest, WrongPasswordShowsTheNoticeAndTheSaverGoesOn) {
    Protect("Secret");
    MakeSaver();
    HWND prompt = nullptr;
    bool noticeSeen = false;
    WhenWindowAppears("Tresk", [&](HWND dialog) {
        prompt = dialog;
        // The notice comes up over the prompt, with the same title.
        WhenWindowAppears(
            "Tresk", [&](HWND w) { return w != prompt; },
            [&](HWND notice) {
                noticeSeen = true;
                EXPECT_TRUE(IsWindow(prompt));
                EXPECT_EQ(PasswordDialogs.NoticeOpen, 1);
                EXPECT_EQ(SendDlgItemMessage(notice, IconControl, STM_GETICON, 0, 0),
                          reinterpret_cast<LRESULT>(LoadIcon(nullptr, IDI_HAND)));
                // The prompt lets itself be deactivated while the notice is up (its
                // procedure leaves the message to the default processing).
                EXPECT_EQ(DLGGETPASSWORD(prompt, WM_NCACTIVATE, 0, 0), 0);
                EXPECT_EQ(DLGGETPASSWORD(prompt, WM_SYSCOMMAND, SC_NEXTWINDOW, 0), 0);
                EXPECT_NE(DLGINVALIDPASSWORD(notice, WM_NCACTIVATE, 0, 0), 0);
                // Over the top-most saver window both stay on top: the prompt through
                // its owner, the notice through the prompt's.
                for (HWND w : {prompt, notice}) {
                    EXPECT_TRUE(WidgetOf(w)->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
                }
                QTest::keyClick(WidgetOf(notice), Qt::Key_Return);
            });
        Type(dialog, "secrets");
        Press(dialog, Qt::Key_Return);
    });
    PressKeyOnSaver();
    EXPECT_TRUE(noticeSeen);
    EXPECT_EQ(PasswordDialogs.NoticeOpen, 0);
    EXPECT_FALSE(IsWindow(prompt));
    EXPECT_FALSE(SaverClosed());
    EXPECT_EQ(InputWatch.PromptActive, 0);
    // The next input asks again.
    bool askedAgain = false;
    WhenWindowAppears("Tresk", [&](HWND dialog) {
        askedAgain = true;
        Press(dialog, Qt::Key_Escape);
    });
    PressKeyOnSaver();
    EXPECT_TRUE(askedAgain);
    EXPECT_FALSE(SaverClosed());
}

TEST_F(PasswordPromptTest, EmptyFieldIsRightOnlyWithoutAStoredPassword) {
    struct Case {
        const char* stored;
        bool closes;
    } cases[] = {{nullptr, true}, {"Secret", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored != nullptr ? c.stored : "none");
        std::filesystem::remove(profile_);
        Protect(c.stored);
        InputWatch = InputWatchRecord{};
        MakeSaver();
        WhenWindowAppears("Tresk", [&](HWND dialog) {
            HWND prompt = dialog;
            if (!c.closes) {
                WhenWindowAppears(
                    "Tresk", [prompt](HWND w) { return w != prompt; },
                    [](HWND notice) { QTest::keyClick(WidgetOf(notice), Qt::Key_Return); });
            }
            Press(dialog, Qt::Key_Return);
        });
        PressKeyOnSaver();
        EXPECT_EQ(SaverClosed(), c.closes);
        if (IsWindow(SaverWindow))
            DestroyWindow(SaverWindow);
        TakeQuitMessage();
    }
}

TEST_F(PasswordPromptTest, UnansweredPromptIsClosedAfterFifteenSeconds) {
    Protect("Secret");
    MakeSaver();
    AdvanceVirtualClock(100);
    const int drawn = ScannedPixels();
    bool timedOut = false;
    WhenWindowAppears("Tresk", [&](HWND dialog) {
        EXPECT_NE(SaverWindowState.PromptTimer, 0);
        AdvanceVirtualClock(14999);
        EXPECT_TRUE(IsWindowVisible(dialog));
        EXPECT_EQ(ScannedPixels(), drawn); // no drawing while the prompt is up
        AdvanceVirtualClock(1);
        timedOut = true;
    });
    PressKeyOnSaver();
    EXPECT_TRUE(timedOut);
    EXPECT_EQ(FindWindow(nullptr, "Tresk"), nullptr);
    EXPECT_FALSE(SaverClosed());
    EXPECT_EQ(SaverWindowState.PromptTimer, 0);
    AdvanceVirtualClock(20);
    EXPECT_EQ(ScannedPixels(), drawn + 12 * 10);
}

TEST_F(PasswordPromptTest, TimeOutOverTheNoticeEndsBoth) {
    Protect("Secret");
    MakeSaver();
    WhenWindowAppears("Tresk", [&](HWND dialog) {
        HWND prompt = dialog;
        WhenWindowAppears(
            "Tresk", [prompt](HWND w) { return w != prompt; },
            [](HWND) { AdvanceVirtualClock(15000); });
        Type(dialog, "wrong");
        Press(dialog, Qt::Key_Return);
    });
    PressKeyOnSaver();
    EXPECT_EQ(FindWindow(nullptr, "Tresk"), nullptr);
    EXPECT_FALSE(SaverClosed());
    EXPECT_EQ(IsWindowEnabled(SaverWindow), 1);
}

TEST_F(PasswordPromptTest, NoSecondPromptWhileOneIsShown) {
    Protect("Secret");
    SetCursorPos(50, 50);
    MakeSaver();
    SendMessage(SaverWindow, WM_MOUSEMOVE, 0, 0); // the reference
    WhenWindowAppears("Tresk", [&](HWND dialog) {
        // Each of these would start a close attempt; they answer at once instead of
        // opening a prompt of their own (which would not return here).
        EXPECT_EQ(SendMessage(SaverWindow, WM_KEYDOWN, 'B', 0), 0);
        EXPECT_EQ(SendMessage(SaverWindow, WM_LBUTTONDOWN, 0, 0), 0);
        SetCursorPos(300, 300);
        EXPECT_EQ(SendMessage(SaverWindow, WM_ACTIVATEAPP, 0, 0), 0);
        EXPECT_EQ(InputWatch.PromptActive, 1);
        EXPECT_EQ(FindWindow(nullptr, "Tresk"), dialog);
        Press(dialog, Qt::Key_Escape);
    });
    SetCursorPos(60, 50);
    SendMessage(SaverWindow, WM_MOUSEMOVE, 0, 0);
    // The movement that opened the prompt is forgotten: the next one is a new reference.
    EXPECT_EQ(InputWatch.CursorPosKnown, 0);
    EXPECT_FALSE(SaverClosed());
}

TEST_F(PasswordPromptTest, ProtectionFlagZeroOrTextClosesWithoutAsking) {
    for (const char* flag : {"0", "", "abc"}) {
        SCOPED_TRACE(flag);
        Protect("Secret", flag);
        InputWatch = InputWatchRecord{};
        MakeSaver();
        // A prompt here is a fault: cancel it so that the test ends.
        QTimer guard;
        guard.setInterval(1);
        QObject::connect(&guard, &QTimer::timeout, [] {
            if (HWND prompt = FindWindow(nullptr, "Tresk"); prompt != nullptr) {
                ADD_FAILURE() << "a prompt was shown";
                SendMessage(prompt, WM_COMMAND, IDCANCEL, 0);
            }
        });
        guard.start();
        PressKeyOnSaver();
        guard.stop();
        EXPECT_TRUE(SaverClosed());
        TakeQuitMessage();
    }
}

} // namespace
