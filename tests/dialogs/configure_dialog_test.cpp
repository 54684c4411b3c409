// The configuration dialog, typed into and clicked as a user does, with the profile on
// disk: what it shows when it opens, how typed text becomes the stored numbers, what OK
// and Cancel write, its sub-dialogs, its help and the display warning.

#include "tests/support/dialog_driver.h"

#include "dialogs/configure_dialog.h"
#include "platform/display_testing.h"
#include "platform/help_testing.h"
#include "platform/window.h"
#include "resources/help_text.h"
#include "resources/tresk.h"
#include "settings/profile_store.h"
#include "shared/settings.h"
#include "shared/shell_state.h"

#include <QApplication>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const char Section[] = "ScreenSaver.Tresk";

// Each test queues its steps with Then before it calls Run, because Run comes back only when the
// dialog has closed. The steps are taken in the order queued, and the last one has to close the
// configuration dialog.
class ConfigureDialogTest : public DialogTest {
  protected:
    // Gives the dialog's result, which the tests expect to be 1 after OK and 0 after Cancel or
    // Escape.
    int Run() { return RunDialog(IDD_CONFIGURE, SCREENSAVERCONFIGUREDIALOG); }
};

// No profile is written beforehand, so the values seen here are the built-in ones. Other tests
// build on them: 8 tiles across, Symmetric chosen, Split in and out on, protection off.
TEST_F(ConfigureDialogTest, EmptyProfileOpensWithTheInitialSettings) {
    HWND dialog = nullptr;
    char title[64] = {};
    Then([&] {
        dialog = ActiveDialog();
        GetWindowText(dialog, title, sizeof title);
        EXPECT_EQ(ItemText(dialog, IDC_XREPS), "8");
        EXPECT_EQ(ItemText(dialog, IDC_YREPS), "6");
        EXPECT_EQ(ItemText(dialog, IDC_SWIRLINESS), "9");
        EXPECT_EQ(ItemText(dialog, IDC_NUM_SWIRLS), "3");
        EXPECT_EQ(ItemText(dialog, IDC_NUM_BREAKS), "3");
        EXPECT_FALSE(Checked(dialog, IDC_ALL_CLOCKWISE));
        EXPECT_TRUE(Checked(dialog, IDC_SYMMETRIC));
        EXPECT_FALSE(Checked(dialog, IDC_IN_AND_OUT));
        EXPECT_TRUE(Checked(dialog, IDC_SPLIT_IN_OUT));
        for (int id :
             {IDC_SPLIT_LEFT_RIGHT, IDC_PERSPECTIVE, IDC_RANDOMIZE, IDC_PASSWORD_PROTECTED})
            EXPECT_FALSE(Checked(dialog, id)) << id;
        // Follows from the protection box being clear; the button is enabled only while that box
        // is checked.
        EXPECT_FALSE(Enabled(dialog, IDC_SET_PASSWORD));
        EXPECT_TRUE(IsDefault(dialog, IDOK));
        EXPECT_EQ(ItemText(dialog, IDC_PRICE_LABEL), "($5)");
        EXPECT_EQ(ItemText(dialog, IDC_CONTACT_LINE), ShellStrings.ContactLine);
        // The comparison above would also hold if the loaded text and the item were both "---", so
        // that value is ruled out by itself.
        EXPECT_NE(ItemText(dialog, IDC_CONTACT_LINE), "---");
        EXPECT_EQ(ActiveDialog(), dialog) << "no warning on a palette display";
        Click(dialog, IDCANCEL);
    });
    EXPECT_EQ(Run(), 0);
    EXPECT_STREQ(title, "Plimora");
    EXPECT_FALSE(Exists(profile_)) << "Cancel writes nothing";
}

// Each row opens the dialog anew, replaces the text of one field, presses Enter and reads the
// stored entry. The whole-number fields skip leading spaces, take a sign and stop at the first
// character that is no digit; text without digits gives 0.
TEST_F(ConfigureDialogTest, TypedTextBecomesTheStoredNumbers) {
    struct Case {
        int id;
        const char* typed;
        const char* key;
        const char* written;
    };
    // Whole numbers are stored modulo 65536: 70000 - 65536 = 4464, and -3 becomes 65536 - 3 =
    // 65533. Reals are written from their value, not copied from the typed text, so "2.5e1" comes
    // back as 25 and "1e18" as 1e+18. In the last two rows 26 spaces leave room for both digits of
    // 12 within 28 characters, while 27 spaces leave room for the 1 alone.
    const Case cases[] = {
        {IDC_XREPS, " 12x", "XReps", "12"},
        {IDC_XREPS, "abc", "XReps", "0"},
        {IDC_XREPS, "70000", "XReps", "4464"},
        {IDC_XREPS, "-3", "XReps", "65533"},
        {IDC_YREPS, "", "YReps", "0"},
        {IDC_NUM_BREAKS, "+7", "NumBreaks", "7"},
        {IDC_SWIRLINESS, "-2.5", "Swirliness", "-2.5"},
        {IDC_SWIRLINESS, ".5", "Swirliness", ".5"},
        {IDC_NUM_SWIRLS, "2.5e1", "NumSwirls", "25"},
        {IDC_NUM_SWIRLS, "x", "NumSwirls", "0"},
        // Reals of any size are taken; beyond the doubles' range the largest one stands.
        {IDC_SWIRLINESS, "1e18", "Swirliness", "1e+18"},
        {IDC_SWIRLINESS, "-1e400", "Swirliness", "-1.7976931348623157e+308"},
        {IDC_XREPS, "0", "XReps", "0"},
        // Only the first 28 characters of a field count.
        {IDC_XREPS, "                          12", "XReps", "12"},
        {IDC_XREPS, "                           12", "XReps", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " typed as \"" + c.typed + "\"");
        // Both the file and the settings in memory are reset, so that no row can pass on a value
        // left by the row before it; several rows use the same key.
        std::remove(profile_.c_str());
        SaverSettings = SaverSettingsRecord{};
        Then([&] {
            HWND dialog = ActiveDialog();
            Item(dialog, c.id)->setFocus(Qt::TabFocusReason); // selects the text
            // Needed for the row that types nothing: without it YReps would keep its initial 6 and
            // the stored value would not be 0.
            Key(Qt::Key_Delete);
            Type(c.typed);
            // Enter in a field presses the default button, OK, which is why Run is expected to
            // give 1.
            Key(Qt::Key_Return);
        });
        EXPECT_EQ(Run(), 1);
        EXPECT_EQ(Entry(Section, c.key), c.written);
        EXPECT_EQ(Entry(Section, "Version"), "0");
    }
}

// The clicks start from the initial settings, so Split in and out goes from on to off and is
// stored as 0, while Perspective, Randomize and protection go from off to on and are stored as 1.
// In and Out is reflection mode 2.
TEST_F(ConfigureDialogTest, OkWritesEveryPatternSettingAndTheFlagInOrder) {
    Then([] {
        HWND dialog = ActiveDialog();
        Click(dialog, IDC_IN_AND_OUT);
        Click(dialog, IDC_SPLIT_IN_OUT);
        Click(dialog, IDC_PERSPECTIVE);
        Click(dialog, IDC_RANDOMIZE);
        Click(dialog, IDC_PASSWORD_PROTECTED);
        Click(dialog, IDOK);
    });
    EXPECT_EQ(Run(), 1);
    // The whole file is compared, which fixes the order of the keys as well as their values.
    // Settings that were not touched are written too, with their initial values.
    EXPECT_EQ(Profile(), "[ScreenSaver.Tresk]\n"
                         "XReps=8\nYReps=6\nReflectionMode=2\nVersion=0\nSwirliness=9\n"
                         "NumSwirls=3\nRandomized=1\nNumBreaks=3\nSplitInOut=0\n"
                         "SplitLeftRight=0\nPerspective=1\nPWProtected=1\n");
}

// The three buttons stand for modes 0 to 2, so a stored 5 checks none of them. OK without a choice
// must write the 5 back and not the number of some button.
TEST_F(ConfigureDialogTest, ReflectionModeOutsideTheButtonsIsKept) {
    WriteProfile("[ScreenSaver.Tresk]\nReflectionMode=5\n");
    Then([] {
        HWND dialog = ActiveDialog();
        for (int id : {IDC_ALL_CLOCKWISE, IDC_SYMMETRIC, IDC_IN_AND_OUT})
            EXPECT_FALSE(Checked(dialog, id)) << id;
        Click(dialog, IDOK);
    });
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(Entry(Section, "ReflectionMode"), "5");
}

TEST_F(ConfigureDialogTest, ProtectionBoxEnablesTheSetPasswordButton) {
    // Twice from off: off again, and the button stays disabled.
    Then([] {
        HWND dialog = ActiveDialog();
        Click(dialog, IDC_PASSWORD_PROTECTED);
        EXPECT_TRUE(Checked(dialog, IDC_PASSWORD_PROTECTED));
        EXPECT_TRUE(Enabled(dialog, IDC_SET_PASSWORD));
        Click(dialog, IDC_PASSWORD_PROTECTED);
        EXPECT_FALSE(Checked(dialog, IDC_PASSWORD_PROTECTED));
        EXPECT_FALSE(Enabled(dialog, IDC_SET_PASSWORD));
        // The dialog's own flag has to follow the box, not just the look of the two controls.
        EXPECT_EQ(ConfigureDialog.PasswordProtected, 0);
        Click(dialog, IDCANCEL);
    });
    Run();

    // A protected profile opens checked and enabled; clearing it writes 0.
    WriteProfile("[ScreenSaver.Tresk]\nPWProtected=1\n");
    // Starts from the other side: the state comes from the profile this time, so the button must
    // be enabled as the dialog opens, before any click.
    Then([] {
        HWND dialog = ActiveDialog();
        EXPECT_TRUE(Checked(dialog, IDC_PASSWORD_PROTECTED));
        EXPECT_TRUE(Enabled(dialog, IDC_SET_PASSWORD));
        Key(Qt::Key_P, Qt::AltModifier); // its mnemonic presses it
        EXPECT_FALSE(Checked(dialog, IDC_PASSWORD_PROTECTED));
        EXPECT_FALSE(Enabled(dialog, IDC_SET_PASSWORD));
        Click(dialog, IDOK);
    });
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(Entry(Section, "PWProtected"), "0");
}

// The palette and speed dialogs store their values on their own OK, so a later Cancel in the
// configuration dialog does not take them back. What was typed in the configuration dialog itself
// is dropped: XReps stays 4, not 9.
TEST_F(ConfigureDialogTest, CancelWritesNothingButSubDialogsStayWritten) {
    WriteProfile("[ScreenSaver.Tresk]\nXReps=4\n");
    Then([] {
        HWND dialog = ActiveDialog();
        Item(dialog, IDC_XREPS)->setFocus(Qt::TabFocusReason);
        Type("9");
        Click(dialog, IDC_PALETTE_BUTTON);
    });
    Then([] {
        HWND palette = ActiveDialog();
        Item(palette, IDC_RED_MIN)->setFocus(Qt::TabFocusReason);
        Type("40");
        Key(Qt::Key_Return);
    });
    Then([] {
        HWND dialog = ActiveDialog();
        // Closing a sub-dialog gives the focus back to the button that opened it.
        EXPECT_EQ(FocusId(), IDC_PALETTE_BUTTON);
        Click(dialog, IDC_SPEED_BUTTON);
    });
    Then([] {
        HWND speed = ActiveDialog();
        Item(speed, IDC_CYCLES)->setFocus(Qt::TabFocusReason);
        Type("30");
        Click(speed, IDOK);
    });
    Then([] { Click(ActiveDialog(), IDCANCEL); });
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(Entry(Section, "RedMin"), "40");
    EXPECT_EQ(Entry(Section, "SpeedGroupSize"), "30");
    EXPECT_EQ(Entry(Section, "XReps"), "4");
    // An OK in the configuration dialog writes both of these keys, even when their value is 0, so
    // their absence shows that this dialog wrote nothing.
    EXPECT_EQ(Entry(Section, "Version"), "(absent)");
    EXPECT_EQ(Entry(Section, "PWProtected"), "(absent)");
}

// Goes through the dialog by keys alone and checks at the end that what was typed and chosen
// reached the profile.
TEST_F(ConfigureDialogTest, KeyboardMnemonicsMoveToFieldsAndSelectTheirText) {
    Then([] { Key(Qt::Key_H, Qt::AltModifier); });
    Then([] {
        EXPECT_EQ(FocusId(), IDC_XREPS);
        // Typed without deleting first: the mnemonic has selected the old 8, so the new text
        // replaces it. Without that selection the stored value would not be a plain 12.
        Type("12");
        Key(Qt::Key_V, Qt::AltModifier);
    });
    Then([] {
        EXPECT_EQ(FocusId(), IDC_YREPS);
        Type("5");
        Key(Qt::Key_T, Qt::AltModifier);
    });
    Then([] {
        EXPECT_EQ(FocusId(), IDC_NUM_BREAKS);
        Key(Qt::Key_A, Qt::AltModifier); // a radio button's mnemonic chooses it
    });
    Then([] {
        EXPECT_TRUE(Checked(ActiveDialog(), IDC_ALL_CLOCKWISE));
        EXPECT_FALSE(Checked(ActiveDialog(), IDC_SYMMETRIC));
        EXPECT_EQ(FocusId(), IDC_ALL_CLOCKWISE);
        Key(Qt::Key_Down); // the arrows move within the radio group and choose
        // Two presses go from All clockwise past Symmetric to In and Out, modes 0, 1 and 2.
        Key(Qt::Key_Down);
    });
    Then([] {
        EXPECT_EQ(FocusId(), IDC_IN_AND_OUT);
        EXPECT_TRUE(Checked(ActiveDialog(), IDC_IN_AND_OUT));
        EXPECT_FALSE(Checked(ActiveDialog(), IDC_ALL_CLOCKWISE));
        // Back to mode 0, which differs from the initial mode 1, so the stored value checked below
        // can only come from a choice made here.
        Key(Qt::Key_A, Qt::AltModifier);
    });
    Then([] {
        Key(Qt::Key_L, Qt::AltModifier); // a check box's mnemonic toggles it
    });
    Then([] {
        // The box is on at first, so one press of its mnemonic clears it and 0 is stored.
        EXPECT_FALSE(Checked(ActiveDialog(), IDC_SPLIT_IN_OUT));
        Key(Qt::Key_Return);
    });
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(Entry(Section, "XReps"), "12");
    EXPECT_EQ(Entry(Section, "YReps"), "5");
    EXPECT_EQ(Entry(Section, "ReflectionMode"), "0");
    EXPECT_EQ(Entry(Section, "SplitInOut"), "0");
}

TEST_F(ConfigureDialogTest, TabOrderIsTheTemplateOrder) {
    // From the first field, Tab visits the tab stops in template order (the radio
    // buttons are not tab stops; the Set Password button is disabled).
    const int order[] = {IDC_YREPS,        IDC_SPLIT_IN_OUT,       IDC_SPLIT_LEFT_RIGHT,
                         IDC_NUM_BREAKS,   IDC_SWIRLINESS,         IDC_NUM_SWIRLS,
                         IDC_PERSPECTIVE,  IDC_PASSWORD_PROTECTED, IDC_PALETTE_BUTTON,
                         IDC_SPEED_BUTTON, IDC_RANDOMIZE,          IDOK,
                         IDCANCEL,         IDC_HELP_BUTTON,        IDC_XREPS};
    Then([] { EXPECT_EQ(FocusId(), IDC_XREPS) << "the first tab stop has the focus"; });
    // The list starts with the stop after XReps and ends with XReps itself, so the last round also
    // checks that Tab wraps from the Help button to the first field.
    for (int id : order) {
        Then([] { Key(Qt::Key_Tab); });
        // The id is captured by value because the steps run inside Run, when the loop and its
        // variable are gone.
        Then([id] { EXPECT_EQ(FocusId(), id); });
    }
    // Shift+Tab goes back, wrapping.
    Then([] { Key(Qt::Key_Backtab, Qt::ShiftModifier); });
    // The focus was on XReps, the first stop, so one step back lands on the last one.
    Then([] { EXPECT_EQ(FocusId(), IDC_HELP_BUTTON); });
    Then([] { Key(Qt::Key_Escape); });
    EXPECT_EQ(Run(), 0);
}

TEST_F(ConfigureDialogTest, InvalidScreenModeWarningExactlyWithoutAPalette) {
    // Only a size of 0 brings the warning. With 16 colours none appears, although the text asks
    // for 256. The last round leaves the size at 256.
    for (int size : {0, 16, 256}) {
        SCOPED_TRACE(size);
        DisplayTesting::SetPaletteSize(size);
        BoxSeen seen;
        // Queued for every size, with or without a box: where none is up, the record must come
        // back with shown false, and the next step then cancels the dialog.
        Then([&] { seen = AnswerMessageBox(); });
        Then([] { Click(ActiveDialog(), IDCANCEL); });
        EXPECT_EQ(Run(), 0);
        EXPECT_EQ(seen.shown, size == 0);
        if (size == 0) {
            EXPECT_EQ(seen.caption, "Invalid Screen Mode");
            EXPECT_EQ(seen.text, "Please change screen resolution to a 256 color mode.  This "
                                 "screen saver only works properly with a 256 color palette.");
        }
    }
}

TEST_F(ConfigureDialogTest, HelpButtonOpensTheContentsOrSaysSo) {
    Then([] { Click(ActiveDialog(), IDC_HELP_BUTTON); });
    Then([] {
        EXPECT_EQ(HelpTesting::ShownTopic(), kHelpIndexTopic);
        // The help window takes input while the dialog runs: Escape closes it.
        QWidget* help = nullptr;
        // The help window is looked up by the start of its title among the visible top-level
        // windows, since it is not the active dialog.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->isVisible() && w->windowTitle().startsWith("Plimora Help"))
                help = w;
        }
        ASSERT_NE(help, nullptr);
        // Sent straight to the help window, so that Escape closes the help and does not cancel the
        // dialog.
        QTest::keyClick(help->windowHandle(), Qt::Key_Escape);
        // -1 stands for no help on show. The dialog must still be there after this, as the next
        // line clicks in it.
        EXPECT_EQ(HelpTesting::ShownTopic(), -1);
        Click(ActiveDialog(), IDCANCEL);
    });
    Run();

    HelpTesting::Close();
    // With help unavailable the same button must fall back to a message box, which has to be
    // answered before the dialog can be cancelled.
    HelpTesting::SetUnavailable(true);
    BoxSeen seen;
    Then([] { Click(ActiveDialog(), IDC_HELP_BUTTON); });
    Then([&] { seen = AnswerMessageBox(); });
    Then([] { Click(ActiveDialog(), IDCANCEL); });
    Run();
    EXPECT_TRUE(seen.shown);
    EXPECT_EQ(seen.caption, "Quenvale");
    EXPECT_EQ(seen.text, "Experiment with all the various controls.  Nearly every combination "
                         "looks cool!  If you like it, feel free to send money.  Have Fun!");
}

// F1 must neither open the help nor change the field that has the focus.
TEST_F(ConfigureDialogTest, F1IsSwallowed) {
    Then([] {
        Item(ActiveDialog(), IDC_XREPS)->setFocus(Qt::TabFocusReason);
        Key(Qt::Key_F1);
    });
    Then([] {
        EXPECT_EQ(HelpTesting::ShownTopic(), -1);
        EXPECT_EQ(ItemText(ActiveDialog(), IDC_XREPS), "8");
        // Replaces the 8, for the text is still selected after F1; had the key disturbed the
        // selection, the stored value would not be just 7.
        Type("7");
        Key(Qt::Key_Return);
    });
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(Entry(Section, "XReps"), "7");
}

} // namespace

namespace {

// "Set Password..." opens the Change Password dialog for the saver's own password, and
// says in a box that there is none to set when the entry chooses the login password.
TEST_F(ConfigureDialogTest, SetPasswordFollowsThePasswordSource) {
    // An entry that is absent, empty or "Saver" means the saver's own password; "Login" and "pam"
    // both mean the login password.
    const struct {
        const char* entry;
        bool login;
    } cases[] = {{"", false},
                 {"PasswordSource=\n", false},
                 {"PasswordSource=Saver\n", false},
                 {"PasswordSource=Login\n", true},
                 {"PasswordSource=pam\n", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        // Protection is on in every case because the Set Password button is disabled without it.
        WriteProfile(std::string("[ScreenSaver.Tresk]\nPWProtected=1\n") + c.entry);
        std::string title;
        BoxSeen seen;
        Then([] { Click(ActiveDialog(), IDC_SET_PASSWORD); });
        // The branch is taken while the steps are queued, so each case gets just the step that
        // suits what the button should open: a message box or the Change Password dialog.
        if (c.login) {
            Then([&] { seen = AnswerMessageBox(); });
        } else {
            Then([&] {
                char text[64] = {};
                GetWindowText(ActiveDialog(), text, sizeof text);
                title = text;
                Click(ActiveDialog(), IDCANCEL);
            });
        }
        // Closes the configuration dialog itself, once the box or the sub-dialog above it has
        // gone.
        Then([] { Click(ActiveDialog(), IDCANCEL); });
        EXPECT_EQ(Run(), 0);
        EXPECT_EQ(seen.shown, c.login);
        if (c.login) {
            EXPECT_EQ(seen.caption, "Change Password");
            // Looks only for the words that name the login password, so the rest of the message
            // can be reworded without touching this test.
            EXPECT_NE(seen.text.find("login password"), std::string::npos) << seen.text;
        } else {
            EXPECT_EQ(title, "Change Password");
        }
    }
}

} // namespace
