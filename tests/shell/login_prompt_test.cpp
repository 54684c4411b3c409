// The prompt with the login password, through pam_wrapper's PAM (pam_matrix with a
// password file for the user who runs the test, and pam_faildelay asking 0.3 s): the
// entry's forms choose which password ends the saver; a login password is longer than the
// saver's own and compared exactly; a wrong one greys the prompt for PAM's delay, refusing
// Cancel, before the notice; the field is emptied once the password is checked.

#include "tests/support/saver_fixture.h"

#include "platform/dialog.h"
#include "platform/messages.h"
#include "platform/window_testing.h"
#include "resources/tresk.h"
#include "shell/password.h"

#include <QTest>

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

namespace {

constexpr const char* LoginPassword = "correct horse battery 2027";
constexpr const char* SaverPassword = "Secret";

class LoginPromptTest : public SaverFixture {
  protected:
    void SetUp() override {
        SaverFixture::SetUp();
        const std::string passdb = folder_.File("passdb");
        std::ofstream(passdb) << getpwuid(getuid())->pw_name << ":" << LoginPassword
                              << ":plimora\n";
        setenv("PAM_MATRIX_PASSWD", passdb.c_str(), 1);
    }

    // Protection on, the saver's own password stored, and `entry` in the saver's section.
    void Protect(const std::string& entry) {
        WriteProfile("[ScreenSaver.Tresk]\nPWProtected=1\n" + entry);
        LoadShellStrings();
        StorePassword(SaverPassword);
    }

    static void Type(HWND dialog, const char* text) {
        QTest::keyClicks(WidgetOf(GetDlgItem(dialog, IDC_PASSWORD)), text);
    }
    static void Press(HWND dialog, Qt::Key key) {
        QTest::keyClick(WidgetOf(GetDlgItem(dialog, IDC_PASSWORD)), key);
    }
    static std::string FieldText(HWND dialog) {
        char buffer[300] = {};
        GetDlgItemText(dialog, IDC_PASSWORD, buffer, sizeof buffer);
        return buffer;
    }

    // Types `typed` into a new prompt and confirms it; a wrong password's delay is waited
    // out on the virtual clock and the notice, which must come unless `right`, dismissed.
    // Answers whether the saver closed.
    bool Attempt(const char* typed, bool right) {
        InputWatch = InputWatchRecord{};
        MakeSaver();
        WhenWindowAppears("Tresk", [&](HWND prompt) {
            if (!right) {
                WhenWindowAppears(
                    "Tresk", [prompt](HWND w) { return w != prompt; },
                    [](HWND notice) { QTest::keyClick(WidgetOf(notice), Qt::Key_Return); });
            }
            Type(prompt, typed);
            Press(prompt, Qt::Key_Return);
            if (IsWindow(prompt) && PasswordDialogs.FailDelayRunning)
                AdvanceVirtualClock(500);
        });
        SendMessage(SaverWindow, WM_KEYDOWN, 'K', 0);
        const bool closed = SaverClosed();
        if (IsWindow(SaverWindow))
            DestroyWindow(SaverWindow);
        TakeQuitMessage();
        return closed;
    }
};

// The entry's forms, each with the password that ends the saver and the one that does not.
TEST_F(LoginPromptTest, TheEntryChoosesWhichPasswordEndsTheSaver) {
    const struct {
        const char* entry;
        bool login;
    } cases[] = {{"", false},
                 {"PasswordSource=\n", false},
                 {"PasswordSource=saver\n", false},
                 {"PasswordSource=Login\n", true},
                 {"PasswordSource=LOGIN\n", true},
                 {"PasswordSource=kerberos\n", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        Protect(c.entry);
        EXPECT_EQ(Attempt(LoginPassword, c.login), c.login);
        EXPECT_EQ(Attempt(SaverPassword, !c.login), !c.login);
        // The saver's password ignores case; the login password does not.
        EXPECT_EQ(Attempt("SECRET", !c.login), !c.login);
        EXPECT_FALSE(Attempt("Correct horse battery 2027", false));
    }
}

TEST_F(LoginPromptTest, AWrongLoginPasswordGreysThePromptForPamsDelay) {
    Protect("PasswordSource=Login\n");
    MakeSaver();
    bool checked = false, noticeSeen = false;
    WhenWindowAppears("Tresk", [&](HWND prompt) {
        checked = true;
        // A login password's length, beyond the saver's own 20 characters.
        Type(prompt, "a much longer password than twenty characters");
        EXPECT_EQ(FieldText(prompt), "a much longer password than twenty characters");
        Press(prompt, Qt::Key_Return);
        // Checked and refused: the field is emptied, the prompt greyed and still up.
        ASSERT_TRUE(IsWindow(prompt));
        EXPECT_EQ(PasswordDialogs.FailDelayRunning, 1);
        EXPECT_EQ(FieldText(prompt), "");
        for (int id : {IDC_PASSWORD, IDOK, IDCANCEL})
            EXPECT_FALSE(IsWindowEnabled(GetDlgItem(prompt, id))) << id;
        // Neither Cancel nor Enter ends it before the delay is over.
        SendMessage(prompt, WM_COMMAND, IDCANCEL, 0);
        SendMessage(prompt, WM_COMMAND, IDOK, 0);
        EXPECT_TRUE(IsWindow(prompt));
        AdvanceVirtualClock(100);
        EXPECT_TRUE(IsWindow(prompt));
        EXPECT_EQ(PasswordDialogs.NoticeOpen, 0);
        // Then the notice, and the prompt ends with it.
        WhenWindowAppears(
            "Tresk", [prompt](HWND w) { return w != prompt; },
            [&](HWND notice) {
                noticeSeen = true;
                QTest::keyClick(WidgetOf(notice), Qt::Key_Return);
            });
        AdvanceVirtualClock(400);
    });
    SendMessage(SaverWindow, WM_KEYDOWN, 'K', 0);
    EXPECT_TRUE(checked);
    EXPECT_TRUE(noticeSeen);
    EXPECT_FALSE(SaverClosed());
    EXPECT_EQ(PasswordDialogs.FailDelayRunning, 0);
    EXPECT_EQ(IsWindowEnabled(SaverWindow), 1);
}

} // namespace
