// The change-password dialog as a user meets it: which fields wait for which, which
// button is the default, what a wrong old password or a mismatch does, what is stored,
// and its help by button and by F1.

#include "tests/support/dialog_driver.h"

#include "dialogs/configure_dialog.h"
#include "platform/help_testing.h"
#include "platform/profile.h"
#include "resources/help_text.h"
#include "resources/tresk.h"
#include "shared/shell_state.h"
#include "shell/change_password.h"
#include "shell/password.h"

#include <QLineEdit>
#include <QTest>

#include <cstring>
#include <string>

namespace {

// Gives the index of the password topic in kHelpTopics, found by its context number. The fallback
// is -2 because ShownTopic() gives -1 when no help is open; a missing topic must not compare equal
// to that.
int PasswordTopic() {
    for (int i = 0; i < kHelpTopicCount; ++i) {
        if (kHelpTopics[i].context == 9000)
            return i;
    }
    return -2;
}

// The stored form that a password should have, for comparison with the profile entry.
// EncodePassword works in place. strncpy adds no terminator to a text that fills PasswordLength,
// so the buffer is zeroed first.
std::string Encoded(const char* text) {
    char buffer[PasswordBufferSize] = {};
    std::strncpy(buffer, text, PasswordLength);
    EncodePassword(buffer);
    return buffer;
}

// Each test queues its user steps with Then and only afterwards calls Run, which returns when the
// dialog has closed: 1 if the change was accepted, 0 if it was cancelled. The steps run in the
// order they were queued, one for each dialog or message box that comes up. The password lives in
// the section "ScreenSaver", not in the settings' own "ScreenSaver.Tresk".
class ChangePasswordTest : public DialogTest {
  protected:
    int Run() { return RunDialog(IDD_CHANGEPASSWORD, DLGCHANGEPASSWORD); }
    void StorePasswordOf(const char* text) { StorePassword(text); }
    std::string Stored() const { return Entry("ScreenSaver", "Password"); }
};

// With nothing to check against, the old field is disabled and the focus starts in the new one. OK
// follows the new field's content: one character enables it and makes it the default, and deleting
// that character hands the default back to Cancel.
TEST_F(ChangePasswordTest, WithoutAStoredPasswordTheNewFieldDecidesTheDefault) {
    Then([] {
        HWND dialog = ActiveDialog();
        EXPECT_FALSE(Enabled(dialog, IDC_OLD_PASSWORD));
        EXPECT_FALSE(Enabled(dialog, IDC_OLD_LABEL));
        EXPECT_TRUE(Enabled(dialog, IDC_NEW_PASSWORD));
        EXPECT_FALSE(Enabled(dialog, IDOK));
        EXPECT_TRUE(IsDefault(dialog, IDCANCEL));
        EXPECT_EQ(FocusId(), IDC_NEW_PASSWORD);
        Type("a");
        EXPECT_TRUE(Enabled(dialog, IDOK));
        EXPECT_TRUE(IsDefault(dialog, IDOK));
        Key(Qt::Key_Backspace);
        EXPECT_FALSE(Enabled(dialog, IDOK));
        EXPECT_TRUE(IsDefault(dialog, IDCANCEL));
        Type("abc");
        Key(Qt::Key_Tab);
        EXPECT_EQ(FocusId(), IDC_RETYPE_PASSWORD);
        Type("ABC"); // the retyped password may differ in letter case
        Key(Qt::Key_Return);
    });
    EXPECT_EQ(Run(), 1);
    // The encoding ignores letter case and keeps the length, which is why "ABC" is accepted as the
    // retyped "abc" and three characters are stored.
    EXPECT_EQ(Stored(), Encoded("abc"));
    EXPECT_EQ(Stored().size(), 3u);
    EXPECT_EQ(Encoded("abc"), Encoded("ABC"));
}

// A cancelled dialog must not even create the entry: "(absent)" differs from the empty entry that
// removing a password leaves.
TEST_F(ChangePasswordTest, EnterInTheEmptyDialogCancels) {
    Then([] { Key(Qt::Key_Return); }); // Cancel is the default
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(Stored(), "(absent)");
}

// Of the 26 letters typed, the field keeps the first 20, up to "t".
TEST_F(ChangePasswordTest, FieldsTakeAtMostTwentyCharactersAndShowThemMasked) {
    Then([] {
        HWND dialog = ActiveDialog();
        Type("abcdefghijklmnopqrstuvwxyz");
        EXPECT_EQ(ItemText(dialog, IDC_NEW_PASSWORD), "abcdefghijklmnopqrst");
        auto* field = qobject_cast<QLineEdit*>(Item(dialog, IDC_NEW_PASSWORD));
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->echoMode(), QLineEdit::Password);
        // A character that the ANSI set cannot hold is refused; one it can is taken.
        Key(Qt::Key_A, Qt::ControlModifier);
        // Empties the full field, as the length limit would otherwise refuse the next characters
        // whatever they are.
        Key(Qt::Key_Delete);
        // The bytes are the UTF-8 forms of é, € and a Chinese character. They are sent as key
        // events carrying text because they have no key code of their own here.
        for (QChar c : QString::fromUtf8("\xC3\xA9\xE2\x82\xAC\xE4\xB8\xAD"))
            QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
        EXPECT_EQ(ItemText(dialog, IDC_NEW_PASSWORD), "\xE9\x80"); // é and € in ANSI
        Key(Qt::Key_Escape);
    });
    EXPECT_EQ(Run(), 0);
}

// Goes through three attempts in one run: a wrong old password, a right one with new passwords
// that differ, and a good one. Each refusal shows a message box, so the queued steps alternate
// between filling the dialog and answering the box.
TEST_F(ChangePasswordTest, WithAStoredPasswordTheOldOneComesFirst) {
    StorePasswordOf("secret");
    Then([] {
        HWND dialog = ActiveDialog();
        EXPECT_EQ(FocusId(), IDC_OLD_PASSWORD);
        EXPECT_TRUE(IsDefault(dialog, IDOK));
        for (int id : {IDC_NEW_PASSWORD, IDC_NEW_LABEL, IDC_RETYPE_PASSWORD, IDC_RETYPE_LABEL})
            EXPECT_FALSE(Enabled(dialog, id)) << id;
        // Any text in the old field unlocks the others, even a wrong one; the password is checked
        // only when OK is pressed.
        Type("wrong");
        for (int id : {IDC_NEW_PASSWORD, IDC_NEW_LABEL, IDC_RETYPE_PASSWORD, IDC_RETYPE_LABEL})
            EXPECT_TRUE(Enabled(dialog, id)) << id;
        Key(Qt::Key_Tab);
        Type("new");
        Key(Qt::Key_Tab);
        Type("new");
        Key(Qt::Key_Return);
    });
    // Filled in by a queued step while Run is going, so it is declared in the test body and
    // checked after Run returns.
    BoxSeen wrong;
    Then([&] { wrong = AnswerMessageBox(); });
    // A wrong old password clears all three fields and starts again from the first.
    Then([] {
        HWND dialog = ActiveDialog();
        for (int id : {IDC_OLD_PASSWORD, IDC_NEW_PASSWORD, IDC_RETYPE_PASSWORD})
            EXPECT_EQ(ItemText(dialog, id), "") << id;
        EXPECT_EQ(FocusId(), IDC_OLD_PASSWORD);
        Type("SECRET"); // the right one, in other letter case
        Key(Qt::Key_Tab);
        Type("one");
        Key(Qt::Key_Tab);
        Type("two");
        Key(Qt::Key_Return);
    });
    BoxSeen mismatch;
    Then([&] { mismatch = AnswerMessageBox(); });
    // After a mismatch the accepted old password stays, and only the two new fields are cleared,
    // so the user goes on from the new one.
    Then([] {
        HWND dialog = ActiveDialog();
        EXPECT_EQ(ItemText(dialog, IDC_OLD_PASSWORD), "SECRET");
        EXPECT_EQ(ItemText(dialog, IDC_NEW_PASSWORD), "");
        EXPECT_EQ(ItemText(dialog, IDC_RETYPE_PASSWORD), "");
        EXPECT_EQ(FocusId(), IDC_NEW_PASSWORD);
        Type("two");
        Key(Qt::Key_Tab);
        Type("two");
        Key(Qt::Key_Return);
    });
    EXPECT_EQ(Run(), 1);
    EXPECT_TRUE(wrong.shown);
    EXPECT_EQ(wrong.caption, "Change Password");
    EXPECT_EQ(wrong.text, "The value for Old Password is not correct.\n\nCheck your screen-saver "
                          "password, and then try again.");
    EXPECT_TRUE(mismatch.shown);
    EXPECT_EQ(mismatch.caption, "Change Password");
    EXPECT_EQ(mismatch.text,
              "The values for New Password and Retype New Password do not match.\n\nTry again.");
    EXPECT_EQ(Stored(), Encoded("two"));
}

// Two empty new fields match each other, so they count as a valid change to no password. The entry
// stays in the profile with an empty text instead of being deleted.
TEST_F(ChangePasswordTest, RightOldPasswordAndEmptyNewFieldsRemoveThePassword) {
    StorePasswordOf("secret");
    Then([] {
        Type("secret");
        Key(Qt::Key_Return);
    });
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(Stored(), "");
}

// The old password is right and a new one is typed, so only the Cancel button stands between this
// and a change.
TEST_F(ChangePasswordTest, CancelKeepsThePassword) {
    StorePasswordOf("secret");
    Then([] {
        Type("secret");
        Key(Qt::Key_Tab);
        Type("other");
        Click(ActiveDialog(), IDCANCEL);
    });
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(Stored(), Encoded("secret"));
}

// Help opens by two routes, F1 and then the button's Alt+H, and must show the same topic. Each
// check sits in the step after the key press, when the help has had its chance to open.
TEST_F(ChangePasswordTest, F1AndTheHelpButtonOpenThePasswordTopic) {
    Then([] { Key(Qt::Key_F1); });
    Then([] {
        EXPECT_EQ(HelpTesting::ShownTopic(), PasswordTopic());
        EXPECT_EQ(ItemText(ActiveDialog(), IDC_NEW_PASSWORD), "") << "F1 is not typed";
        // HelpShown is nonzero once the dialog has started the help. The final -1 shows that
        // closing the dialog also closed it.
        EXPECT_NE(ChangePassword.HelpShown, 0);
        HelpTesting::Close();
        Key(Qt::Key_H, Qt::AltModifier);
    });
    Then([] {
        EXPECT_EQ(HelpTesting::ShownTopic(), PasswordTopic());
        Key(Qt::Key_Escape); // closing the dialog quits the help it started
    });
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(HelpTesting::ShownTopic(), -1);
}

// With help unavailable, the button must lead to a message instead, and the dialog must go on to
// store a password as usual.
TEST_F(ChangePasswordTest, HelpThatCannotStartSaysSo) {
    HelpTesting::SetUnavailable(true);
    BoxSeen seen;
    Then([] { Click(ActiveDialog(), IDC_PASSWORD_HELP); });
    Then([&] { seen = AnswerMessageBox(); });
    Then([] {
        // No help was started, so none may be recorded as shown.
        EXPECT_EQ(ChangePassword.HelpShown, 0);
        Key(Qt::Key_N, Qt::AltModifier); // the dialog stays usable
    });
    Then([] {
        EXPECT_EQ(FocusId(), IDC_NEW_PASSWORD);
        Type("x");
        Key(Qt::Key_Tab);
        Type("x");
        Key(Qt::Key_Return);
    });
    EXPECT_EQ(Run(), 1);
    EXPECT_TRUE(seen.shown);
    // This box carries the program's name, unlike the "Change Password" caption of the password
    // messages.
    EXPECT_EQ(seen.caption, "Tresk");
    EXPECT_EQ(seen.text, std::string(ShellStrings.HelpMemoryText));
    EXPECT_EQ(Stored(), Encoded("x"));
}

// The password dialog is opened from inside the configuration dialog, so its steps are queued
// between the two steps for the outer one.
TEST_F(ChangePasswordTest, TheConfigurationDialogOpensItAndTakesTheFocusBack) {
    WriteProfile("[ScreenSaver.Tresk]\nPWProtected=1\n");
    // &Symmetric and &Set Password share S; from the first field, Set Password comes first.
    Then([] {
        EXPECT_EQ(FocusId(), IDC_XREPS);
        Key(Qt::Key_S, Qt::AltModifier);
    });
    Then([] {
        Type("pw");
        Key(Qt::Key_Tab);
        Type("pw");
        Key(Qt::Key_Return);
    });
    Then([] {
        // When the inner dialog closes, the focus lands on the outer OK button and not on Set
        // Password.
        EXPECT_EQ(FocusId(), IDOK);
        Key(Qt::Key_Escape);
    });
    // The outer dialog is cancelled and returns 0, yet the password is stored: the inner dialog's
    // OK saves it at once, independently of the configuration.
    EXPECT_EQ(RunDialog(IDD_CONFIGURE, SCREENSAVERCONFIGUREDIALOG), 0);
    EXPECT_EQ(Stored(), Encoded("pw"));
}

} // namespace
