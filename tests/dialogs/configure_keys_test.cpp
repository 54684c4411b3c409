// The configuration dialog from the keyboard, as the old desktop's dialog manager has it:
// Enter presses the focused push button, mnemonics are searched from the focus on and
// press what they find, and the dialogs' modal frames keep their size.

#include "tests/support/dialog_driver.h"

#include "dialogs/configure_dialog.h"
#include "platform/display_testing.h"
#include "platform/window.h"
#include "resources/tresk.h"

#include <QApplication>

#include <string>

namespace {

const char Section[] = "ScreenSaver.Tresk";

class ConfigureKeysTest : public DialogTest {
  protected:
    int Run() { return RunDialog(IDD_CONFIGURE, SCREENSAVERCONFIGUREDIALOG); }
};

std::string TitleOf(HWND window) {
    char title[64] = {};
    GetWindowText(window, title, sizeof title);
    return title;
}

TEST_F(ConfigureKeysTest, EnterOnAFocusedCancelLeavesTheProfileAsItWas) {
    const std::string before = "[ScreenSaver.Tresk]\r\nXReps=4\r\n; kept\r\n";
    WriteProfile(before);
    Then([] {
        HWND dialog = ActiveDialog();
        Item(dialog, IDC_XREPS)->setFocus(Qt::TabFocusReason);
        Type("9");
        Click(dialog, IDC_PASSWORD_PROTECTED);
        Item(dialog, IDCANCEL)->setFocus(Qt::TabFocusReason);
        Key(Qt::Key_Return);
    });
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(Profile(), before);
}

TEST_F(ConfigureKeysTest, EnterOnAFocusedButtonPressesIt) {
    // Palette... opens its dialog; Spinning Rate... its own; the dialogs they open take
    // Enter for their own default button.
    struct Case {
        int button;
        const char* opens;
    };
    for (const Case& c : {Case{IDC_PALETTE_BUTTON, "Custom Color Palette"},
                          Case{IDC_SPEED_BUTTON, "Spinning Rate"}}) {
        SCOPED_TRACE(c.opens);
        std::string opened;
        Then([&] {
            Item(ActiveDialog(), c.button)->setFocus(Qt::TabFocusReason);
            Key(Qt::Key_Return);
        });
        Then([&] {
            opened = TitleOf(ActiveDialog());
            Key(Qt::Key_Escape);
        });
        Then([&] {
            EXPECT_EQ(FocusId(), c.button);
            Key(Qt::Key_Escape);
        });
        EXPECT_EQ(Run(), 0);
        EXPECT_EQ(opened, c.opens);
    }
    // With the focus on a check box, Enter is the default button, OK.
    Then([] {
        Click(ActiveDialog(), IDC_RANDOMIZE);
        Key(Qt::Key_Return);
    });
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(Entry(Section, "Randomized"), "1");
}

TEST_F(ConfigureKeysTest, AltPThenAltSOpensChangePassword) {
    std::string opened;
    Then([] {
        Key(Qt::Key_P, Qt::AltModifier);
        EXPECT_TRUE(Checked(ActiveDialog(), IDC_PASSWORD_PROTECTED));
        EXPECT_EQ(FocusId(), IDC_PASSWORD_PROTECTED);
    });
    Then([] { Key(Qt::Key_S, Qt::AltModifier); });
    Then([&] {
        opened = TitleOf(ActiveDialog());
        Key(Qt::Key_Escape);
    });
    Then([] {
        EXPECT_EQ(FocusId(), IDOK);
        Key(Qt::Key_Return);
    });
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(opened, "Change Password");
    EXPECT_EQ(Entry(Section, "PWProtected"), "1");
}

TEST_F(ConfigureKeysTest, AltSFromTheRadioButtonsSelectsSymmetric) {
    WriteProfile("[ScreenSaver.Tresk]\nReflectionMode=0\nPWProtected=1\n");
    Then([] {
        Key(Qt::Key_A, Qt::AltModifier);
        EXPECT_EQ(FocusId(), IDC_ALL_CLOCKWISE);
        Key(Qt::Key_S, Qt::AltModifier);
    });
    Then([] {
        HWND dialog = ActiveDialog();
        EXPECT_EQ(TitleOf(dialog), "Plimora") << "Set Password was not pressed";
        EXPECT_EQ(FocusId(), IDC_SYMMETRIC);
        EXPECT_TRUE(Checked(dialog, IDC_SYMMETRIC));
        EXPECT_FALSE(Checked(dialog, IDC_ALL_CLOCKWISE));
        // The letter alone, where the focus is on a button, is a mnemonic too.
        Type("o");
        EXPECT_EQ(FocusId(), IDC_IN_AND_OUT);
        EXPECT_TRUE(Checked(dialog, IDC_IN_AND_OUT));
        Type("s"); // on to Set Password, which is next after In and Out
    });
    Then([] {
        EXPECT_EQ(TitleOf(ActiveDialog()), "Change Password");
        Key(Qt::Key_Escape);
    });
    Then([] {
        Item(ActiveDialog(), IDC_XREPS)->setFocus(Qt::TabFocusReason);
        Type("s"); // in a field the letter is typed
        EXPECT_EQ(ItemText(ActiveDialog(), IDC_XREPS), "s");
        Key(Qt::Key_Escape);
    });
    EXPECT_EQ(Run(), 0);
}

// The program's own dialogs and message boxes keep their size: no sizing border, no
// Minimise or Maximise; the program itself can still size them.
TEST_F(ConfigureKeysTest, ModalFramesHaveAFixedSize) {
    auto expectFixed = [](QWidget* window, const char* name) {
        ASSERT_NE(window, nullptr) << name;
        EXPECT_EQ(window->minimumSize(), window->size()) << name;
        EXPECT_EQ(window->maximumSize(), window->size()) << name;
        EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowMinimizeButtonHint)) << name;
        EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowMaximizeButtonHint)) << name;
        EXPECT_TRUE(window->windowFlags().testFlag(Qt::MSWindowsFixedSizeDialogHint)) << name;
    };
    DisplayTesting::SetPaletteSize(0); // the warning box comes first
    Then([&] { expectFixed(QApplication::activeModalWidget(), "Invalid Screen Mode"); });
    Then([] { AnswerMessageBox(); });
    Then([&] {
        HWND dialog = ActiveDialog();
        QWidget* widget = QApplication::activeModalWidget();
        expectFixed(widget, "configuration dialog");
        QSize before = widget->size();
        widget->resize(before / 2); // what a window manager's resize comes to
        EXPECT_EQ(widget->size(), before);
        RECT rect;
        GetWindowRect(dialog, &rect);
        MoveWindow(dialog, rect.left + 10, rect.top, rect.right - rect.left + 20,
                   rect.bottom - rect.top, 0);
        RECT moved;
        GetWindowRect(dialog, &moved);
        EXPECT_EQ(moved.right - moved.left, rect.right - rect.left + 20);
        EXPECT_EQ(moved.left, rect.left + 10);
        expectFixed(widget, "configuration dialog after MoveWindow");
        Click(dialog, IDC_PALETTE_BUTTON);
    });
    Then([&] {
        expectFixed(QApplication::activeModalWidget(), "palette dialog");
        Key(Qt::Key_Escape);
    });
    Then([] { Key(Qt::Key_Escape); });
    EXPECT_EQ(Run(), 0);
    DisplayTesting::SetPaletteSize(256);
}

} // namespace
