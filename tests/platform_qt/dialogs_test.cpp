// Modal dialogs from templates 2001 and 2002, their controls, the default button, the
// owner's disabling, message boxes and the message-filter hook.

#include "tests/platform_qt/platform_fixture.h"

#include "platform/clock_testing.h"
#include "platform/core/window_record.h"
#include "platform/dialog.h"
#include "platform/dialog_template.h"
#include "platform/hook.h"
#include "platform/message_loop.h"
#include "platform/qt/dialog_host.h"
#include "platform/timer.h"
#include "platform/window_testing.h"
#include "resources/tresk.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>

namespace {

// What the dialog procedure under test saw and does.
struct DialogScript {
    // The log runs on through nested dialogs and through several dialogs opened in one test, so a
    // test that wants a single dialog's messages resets the whole script first or looks at the
    // newest entry.
    std::vector<Received> messages;
    // The dialog that last received WM_INITDIALOG. A dialog opened from within another replaces
    // the outer one here, which is why the notice test keeps the prompt's handle in a variable of
    // its own.
    HWND dialog = nullptr;
    std::function<BOOL(HWND, UINT, WPARAM, LPARAM)> handle;
};
DialogScript script;

// The order matters: the message is logged first, so it is on record even when the handler ends
// the dialog, and the handle is stored before the handler runs, so a handler can already use
// script.dialog during WM_INITDIALOG. Without a handler the answer is 0, which leaves the message
// to default processing.
BOOL ScriptedDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    script.messages.push_back({dialog, message, wParam, lParam, 0});
    if (message == WM_INITDIALOG) {
        script.dialog = dialog;
    }
    return script.handle ? script.handle(dialog, message, wParam, lParam) : 0;
}

// Copies the matching entries in order of arrival, so front() is the first such message since the
// script was reset and back() the latest.
std::vector<Received> DialogGot(UINT message) {
    std::vector<Received> result;
    for (const Received& r : script.messages) {
        if (r.message == message) {
            result.push_back(r);
        }
    }
    return result;
}

// The message-box test asks for ids that a box may not have and counts on a null widget then,
// which qobject_cast passes on as null.
QWidget* ItemWidget(HWND dialog, int id) {
    return WidgetOfWindow(GetDlgItem(dialog, id));
}

// Runs `act` once the dialog is up (inside its modal loop).
void WhenShown(std::function<void()> act) {
    // A timer of zero length fires only when an event loop runs, so it has to be set before the
    // call that opens the dialog; that call then blocks until the dialog ends. Because of this,
    // `act` may capture the test's locals by reference as long as it ends the dialog itself or
    // makes something else end it.
    QTimer::singleShot(0, [act = std::move(act)] { act(); });
}

class DialogsTest : public PlatformTest {
  protected:
    void SetUp() override {
        PlatformTest::SetUp();
        // The script is shared by the tests of this file. A handler left over from an earlier test
        // could hold references to that test's locals, and its messages would be counted in this
        // one.
        script = DialogScript{};
    }
};

TEST_F(DialogsTest, TemplateControlsStandAtTheirDialogUnitPositions) {
    WhenShown([] {
        const DialogTemplate* t = FindDialogTemplate(IDD_GETPASSWORD);
        // The expected sizes come from the template's own font, as dialog units do, so the test
        // holds at any screen resolution instead of naming pixels.
        DialogUnits units = UnitsOfFont(DialogFont(*t));
        QWidget* field = ItemWidget(script.dialog, IDC_PASSWORD);
        // Width and height are converted from 80 and 14 directly, not as the difference of two
        // converted edges, which could round to another pixel; the comparison is exact.
        EXPECT_EQ(field->geometry(), QRect(units.X(71), units.Y(45), units.X(80), units.Y(14)));
        EXPECT_EQ(WidgetOfWindow(script.dialog)->size(), QSize(units.X(170), units.Y(96)));
        auto* label = qobject_cast<QLabel*>(ItemWidget(script.dialog, IDC_PASSWORDLABEL));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), "Password:");
        EXPECT_TRUE(qobject_cast<QPushButton*>(ItemWidget(script.dialog, IDOK))->isDefault());
        EXPECT_EQ(GetDlgCtrlID(GetDlgItem(script.dialog, IDCANCEL)), IDCANCEL);
        char caption[32];
        GetWindowText(script.dialog, caption, sizeof caption);
        EXPECT_STREQ(caption, "<name of screensaver>");
        EndDialog(script.dialog, 0);
    });
    DialogBox(nullptr, IDD_GETPASSWORD, nullptr, ScriptedDialogProc);
}

TEST_F(DialogsTest, PasswordFieldIsMaskedAndTakesAtMostItsLimit) {
    script.handle = [](HWND dialog, UINT message, WPARAM, LPARAM) -> BOOL {
        if (message == WM_INITDIALOG) {
            // The limit is set during WM_INITDIALOG, before any key can reach the field, and the
            // answer 1 asks the dialog manager to put the focus into the first tab stop, which the
            // focus check below relies on.
            SendDlgItemMessage(dialog, IDC_PASSWORD, EM_LIMITTEXT, 20, 0);
            return 1;
        }
        return 0;
    };
    std::string text;
    WhenShown([&] {
        auto* field = qobject_cast<QLineEdit*>(ItemWidget(script.dialog, IDC_PASSWORD));
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->echoMode(), QLineEdit::Password);
        EXPECT_EQ(GetFocus(), GetDlgItem(script.dialog, IDC_PASSWORD)); // INITDIALOG said 1
        QTest::keyClicks(field, "abcdefghijklmnopqrstuvwxy");           // 25 characters
        // The event is built by hand because U+03A9 has no key of its own to click; it carries
        // only the text. The field is already full by now, so the character must leave neither
        // text nor a change report behind.
        QKeyEvent omega(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(QChar(0x3A9)));
        QApplication::sendEvent(field, &omega); // not in the ANSI set: refused
        // Room for the 20 characters of the limit and the terminating zero; the count that is
        // returned leaves the zero out.
        char buffer[21];
        EXPECT_EQ(GetDlgItemText(script.dialog, IDC_PASSWORD, buffer, sizeof buffer), 20);
        text = buffer;
        // Setting the text replaces the 20 typed characters. The byte 0xE9 is one ANSI character
        // and has to arrive as U+00E9; the expected string adds it as a QChar, since Qt would read
        // a lone 0xE9 byte in a literal as broken UTF-8.
        SetDlgItemText(script.dialog, IDC_PASSWORD, "caf\xE9");
        EXPECT_EQ(field->text(), QString("caf") + QChar(0xE9));
        EndDialog(script.dialog, 1);
    });
    DialogBox(nullptr, IDD_GETPASSWORD, nullptr, ScriptedDialogProc);
    EXPECT_EQ(text, "abcdefghijklmnopqrst");
    // Every typed character and the set text reported a change of field 107.
    auto commands = DialogGot(WM_COMMAND);
    // Of 25 typed characters the first 20 each report a change, the last five and the omega report
    // nothing, and the text set by the program adds one: 20 + 0 + 1 = 21. Any other WM_COMMAND
    // would break the count as well.
    ASSERT_EQ(commands.size(), 21u);
    EXPECT_EQ(commands[0].wParam, WPARAM(IDC_PASSWORD));
    // Commands use the 16-bit layout: wParam is the bare control id, and the notification code is
    // in the high word of lParam. That is why the handlers in this file compare the whole wParam
    // with an id.
    EXPECT_EQ(HIWORD(uint32_t(commands[0].lParam)), EN_CHANGE);
}

TEST_F(DialogsTest, EnterPressesTheDefaultButtonAndEscapeCancels) {
    // Which button a key presses, and how DM_SETDEFID moves it, are the dialog manager's
    // (tests/platform/dialog_manager_test.cpp); here Qt's keys reach it.
    struct KeyCase {
        const char* name;
        Qt::Key key;
        WPARAM command;
    };
    const KeyCase cases[] = {
        {"enter", Qt::Key_Return, IDOK},
        {"keypad enter", Qt::Key_Enter, IDOK},
        {"escape", Qt::Key_Escape, IDCANCEL},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case opens a new dialog, so the handle and the log of the case before must not be
        // taken for this one's.
        script = DialogScript{};
        script.handle = [](HWND dialog, UINT message, WPARAM wParam, LPARAM) -> BOOL {
            if (message == WM_COMMAND && (wParam == IDOK || wParam == IDCANCEL)) {
                EndDialog(dialog, int(wParam));
                return 1;
            }
            return message == WM_INITDIALOG;
        };
        // The key goes to the password field and not to a button, so the button's command can only
        // come about through the dialog's key handling.
        WhenShown([&] { QTest::keyClick(ItemWidget(script.dialog, IDC_PASSWORD), c.key); });
        // The handler ends the dialog with the id of the command it got, so the return value tells
        // which button the key pressed: 1 for OK and 2 for Cancel.
        EXPECT_EQ(DialogBox(nullptr, IDD_GETPASSWORD, nullptr, ScriptedDialogProc), int(c.command));
    }
}

TEST_F(DialogsTest, ButtonsCloseRequestsAndSystemCommandsReachTheProcedure) {
    struct CloseCase {
        const char* name;
        std::function<void()> act;
        UINT expectMessage;
        // Compared with the first message of the expected kind only; later ones of that kind are
        // not looked at.
        WPARAM expectWParam;
    };
    const CloseCase cases[] = {
        {"click OK", [] { QTest::mouseClick(ItemWidget(script.dialog, IDOK), Qt::LeftButton); },
         WM_COMMAND, IDOK},
        {"WM_CLOSE is Cancel", [] { SendMessage(script.dialog, WM_CLOSE, 0, 0); }, WM_COMMAND,
         IDCANCEL},
        {"window-manager close", [] { WidgetOfWindow(script.dialog)->close(); }, WM_SYSCOMMAND,
         SC_CLOSE},
    };
    for (const CloseCase& c : cases) {
        SCOPED_TRACE(c.name);
        script = DialogScript{};
        script.handle = [](HWND dialog, UINT message, WPARAM, LPARAM) -> BOOL {
            // Any command ends the dialog, so all three cases come out here. The window-manager
            // close takes one step more: WM_SYSCOMMAND is answered with 0, default processing
            // turns it into the Cancel command, and that command ends the dialog.
            if (message == WM_COMMAND) {
                EndDialog(dialog, 1);
            }
            return 0; // SC_CLOSE gets default processing: Cancel
        };
        WhenShown(c.act);
        DialogBox(nullptr, IDD_GETPASSWORD, nullptr, ScriptedDialogProc);
        auto got = DialogGot(c.expectMessage);
        ASSERT_FALSE(got.empty());
        EXPECT_EQ(got[0].wParam, c.expectWParam);
    }
}

TEST_F(DialogsTest, GreyedCloseKeepsTheWindowManagerFromClosingTheDialog) {
    script.handle = [](HWND dialog, UINT message, WPARAM, LPARAM) -> BOOL {
        if (message == WM_INITDIALOG) {
            SetWindowText(dialog, "Tresk");
            // EnableMenuItem returns the item's state before the change, so MF_ENABLED shows that
            // the close item existed and was not grey until now.
            EXPECT_EQ(EnableMenuItem(GetSystemMenu(dialog, 0), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED),
                      int(MF_ENABLED));
        }
        return 0;
    };
    WhenShown([] {
        EXPECT_EQ(FindWindow(nullptr, "Tresk"), script.dialog);
        // With the item greyed, the close request must stop before it becomes a message. The
        // dialog is still up afterwards, so the test has to end it itself.
        WidgetOfWindow(script.dialog)->close();
        EXPECT_TRUE(DialogGot(WM_SYSCOMMAND).empty());
        EndDialog(script.dialog, 0);
    });
    DialogBox(nullptr, IDD_GETPASSWORD, nullptr, ScriptedDialogProc);
}

TEST_F(DialogsTest, OwnersTimersRunWhileTheDialogIsUp) {
    HWND owner = MakeFullScreenWindow();
    // The period is 15000 ms on the virtual clock, so no real time passes. The timer belongs to
    // the owner, which is disabled while the dialog is up; its timers must run all the same.
    SetTimer(owner, 787, 15000, nullptr);
    WhenShown([] {
        TheRecorder().Clear();
        // The clock moves by exactly one period, so one WM_TIMER is due, not none and not two.
        AdvanceVirtualClock(15000);
        EXPECT_EQ(TheRecorder().Only(WM_TIMER).size(), 1u);
        // As the saver's time-out does: close the window titled with the short name.
        SetWindowText(script.dialog, "Tresk");
        // WM_CLOSE comes back to the dialog procedure as the Cancel command, and the handler below
        // ends the dialog on it with 0. The handler is set after this action but before DialogBox,
        // which is early enough because the action waits for the modal loop.
        SendMessage(FindWindow(nullptr, "Tresk"), WM_CLOSE, 0, 0);
    });
    script.handle = [](HWND dialog, UINT message, WPARAM wParam, LPARAM) -> BOOL {
        if (message == WM_COMMAND && wParam == IDCANCEL) {
            EndDialog(dialog, 0);
        }
        return 0;
    };
    EXPECT_EQ(DialogBox(nullptr, IDD_GETPASSWORD, owner, ScriptedDialogProc), 0);
}

TEST_F(DialogsTest, NoticeOwnedByThePromptDisablesThePromptOnly) {
    HWND owner = MakeFullScreenWindow();
    // These three are static so that lambdas without captures can use them. Both flags start as
    // true, so finding them false at the end also proves that the notice's branch of the handler
    // ran.
    static HWND prompt = nullptr;
    static bool promptEnabledInNotice = true;
    static bool ownerEnabledInNotice = true;
    script.handle = [owner](HWND dialog, UINT message, WPARAM wParam, LPARAM) -> BOOL {
        // One handler serves both dialogs. The first WM_INITDIALOG is the prompt's; by the time
        // the notice sends its own, `prompt` is set and the branch is skipped.
        if (message == WM_INITDIALOG && prompt == nullptr) {
            prompt = dialog;
            SendDlgItemMessage(dialog, IDC_DIALOGICON, STM_SETICON,
                               reinterpret_cast<WPARAM>(LoadIcon(nullptr, IDI_EXCLAMATION)), 0);
        } else if (message == WM_COMMAND && wParam == IDOK && dialog == prompt) {
            // This call blocks inside the prompt's own WM_COMMAND until the notice ends. Only then
            // does the prompt end, with 0, which is the value the outer DialogBox is checked for.
            DialogBox(nullptr, IDD_INVALIDPASSWORD, dialog, ScriptedDialogProc);
            EndDialog(dialog, 0);
        } else if (message == WM_COMMAND && dialog != prompt) {
            // Read while the notice is still up, since ending it enables the prompt again. The
            // owner must still be disabled as well, by the prompt that it owns.
            promptEnabledInNotice = IsWindowEnabled(prompt) != 0;
            ownerEnabledInNotice = IsWindowEnabled(owner) != 0;
            EndDialog(dialog, 1);
        }
        return 0;
    };
    WhenShown([] {
        EXPECT_FALSE(qobject_cast<QLabel*>(ItemWidget(prompt, IDC_DIALOGICON))->pixmap().isNull());
        // Set before the Enter that opens the notice, so that it is already waiting when the
        // notice's own modal loop runs; set after it, the notice could be left with nobody to
        // answer it.
        QTimer::singleShot(0, [] {
            // The notice is found by its caption, \"<name of screen saver>\", which differs from
            // the prompt's \"<name of screensaver>\" only by a space. Changing either caption in
            // the templates can make this find the wrong window or none.
            QTest::keyClick(WidgetOfWindow(FindWindow(nullptr, "<name of screen saver>")),
                            Qt::Key_Return);
        });
        QTest::keyClick(ItemWidget(prompt, IDC_PASSWORD), Qt::Key_Return);
    });
    EXPECT_EQ(DialogBox(nullptr, IDD_GETPASSWORD, owner, ScriptedDialogProc), 0);
    EXPECT_FALSE(promptEnabledInNotice);
    EXPECT_FALSE(ownerEnabledInNotice);
    EXPECT_TRUE(IsWindowEnabled(owner));
    // A static outlives the test; without this, a repeated run in the same process would not
    // recognise its prompt.
    prompt = nullptr;
}

// What the password prompt's field held when OK was pressed.
std::string typedOnOk;

// The prompt's procedure of the tests that type into it: the focus into the first tab stop,
// the field; OK keeps what the field holds and ends the prompt with 1.
BOOL KeepTypedOnOk(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) {
        return 1;
    }
    if (message == WM_COMMAND && wParam == IDOK) {
        char text[32] = {};
        // Has to be read before EndDialog, while the field still exists.
        GetDlgItemText(dialog, IDC_PASSWORD, text, sizeof text);
        typedOnOk = text;
        EndDialog(dialog, 1);
    }
    return 0;
}

// What the clipboard holds never goes into a password field, by the field's own keys nor
// by keys the owner received under its grab; typed keys still do.
TEST_F(DialogsTest, PasswordFieldTakesTypedKeysOnly) {
    QApplication::clipboard()->setText("secret");
    QLineEdit plain; // the clipboard works here: an ordinary field pastes it
    QTest::keyClick(&plain, Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(plain.text(), "secret");

    HWND owner = MakeFullScreenWindow();
    QWidget* ownerWidget = WidgetOfWindow(owner);
    static bool dropsRefused = false;
    // The variable is shared by the tests that type into the prompt, so a text from an earlier one
    // must not pass for this one's.
    typedOnOk.clear();
    script.handle = KeepTypedOnOk;
    WhenShown([ownerWidget] {
        QWidget* field = ItemWidget(script.dialog, IDC_PASSWORD);
        dropsRefused = !field->acceptDrops();
        // Three ways to paste, Ctrl+V, Shift+Insert and the Paste key, are tried on the field and
        // on the owner, six attempts in all. Had one got through, \"secret\" would stand before
        // the \"ab\" that is typed next.
        for (QWidget* receiver : {field, ownerWidget}) {
            QTest::keyClick(receiver, Qt::Key_V, Qt::ControlModifier);
            QTest::keyClick(receiver, Qt::Key_Insert, Qt::ShiftModifier);
            QKeyEvent pasteKey(QEvent::KeyPress, Qt::Key_Paste, Qt::NoModifier);
            QApplication::sendEvent(receiver, &pasteKey);
        }
        QTest::keyClicks(ownerWidget, "ab");
        QTest::keyClick(ownerWidget, Qt::Key_Return);
    });
    EXPECT_EQ(DialogBox(nullptr, IDD_GETPASSWORD, owner, ScriptedDialogProc), 1);
    EXPECT_EQ(typedOnOk, "ab");
    EXPECT_TRUE(dropsRefused);
}

// Keys that the owner's window received go, as they are taken from the queue, to the
// window with the focus then: typed before the prompt opened or while it is up, they
// all reach its field, in order, and Enter there presses its default button. The
// disabled owner keeps its look, and mouse input to it is dropped.
TEST_F(DialogsTest, KeysTheOwnerReceivedReachTheFocusedFieldInOrder) {
    HWND owner = MakeFullScreenWindow();
    QWidget* ownerWidget = WidgetOfWindow(owner);
    static bool ownerLooksEnabled = false;
    typedOnOk.clear();
    script.handle = KeepTypedOnOk;
    // These two keys are sent while the owner is still enabled and no dialog exists. They must
    // wait in the queue and come out in front of the keys typed later: \"se\" and then \"cret\".
    QTest::keyClicks(ownerWidget, "se"); // queued before the prompt opens
    WhenShown([ownerWidget, owner] {
        // The two views differ on purpose: for the program the window is disabled, while Qt still
        // holds its widget enabled, since a disabled widget would be drawn greyed and would get no
        // keys to pass on.
        ownerLooksEnabled = ownerWidget->isEnabled() && !IsWindowEnabled(owner);
        // From here to the end of the test the recorder is not cleared again, so the checks after
        // the dialog cover the mouse press and every key typed below.
        TheRecorder().Clear();
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(ownerWidget, &press);
        QTest::keyClicks(ownerWidget, "cret");
        QTest::keyClick(ownerWidget, Qt::Key_Return);
    });
    EXPECT_EQ(DialogBox(nullptr, IDD_GETPASSWORD, owner, ScriptedDialogProc), 1);
    EXPECT_EQ(typedOnOk, "secret");
    EXPECT_TRUE(ownerLooksEnabled);
    EXPECT_TRUE(TheRecorder().Only(WM_LBUTTONDOWN).empty());
    EXPECT_TRUE(TheRecorder().Only(WM_KEYDOWN).empty()); // none reached the owner
}

// The hook's view of a key, and its verdict.
struct HookLog {
    // Each message is stored as a copy together with the hook code, so it can be examined after
    // the dialog is gone.
    std::vector<std::pair<int, MSG>> seen;
    WPARAM take = 0; // the virtual key the hook takes out, 0 for none
};
HookLog hookLog;

// Records everything it is shown and then answers 1 to take a message out or 0 to let it pass.
// Only the key-down is taken: the key-up of the same key passes, and in a message box, where the
// code is MSGF_MESSAGEBOX, nothing is taken.
LRESULT TestHook(int code, WPARAM, LPARAM lParam) {
    const MSG* m = reinterpret_cast<const MSG*>(lParam);
    hookLog.seen.emplace_back(code, *m);
    return code == MSGF_DIALOGBOX && m->message == WM_KEYDOWN && m->wParam == hookLog.take ? 1 : 0;
}

TEST_F(DialogsTest, HookSeesTheDialogsKeysAndCanTakeThemOut) {
    hookLog = HookLog{};
    // This is a virtual key, which for a letter is its capital, so it matches the plain \"b\"
    // typed below.
    hookLog.take = 'B';
    // The return value is the hook that was installed before; null shows that no earlier test left
    // one behind.
    EXPECT_EQ(SetWindowsHook(WH_MSGFILTER, TestHook), nullptr);
    std::string typed;
    HWND field = nullptr;
    WhenShown([&] {
        field = GetDlgItem(script.dialog, IDC_PASSWORD);
        QTest::keyClicks(ItemWidget(script.dialog, IDC_PASSWORD), "abc");
        char buffer[21];
        GetDlgItemText(script.dialog, IDC_PASSWORD, buffer, sizeof buffer);
        typed = buffer;
        EndDialog(script.dialog, 0);
    });
    DialogBox(nullptr, IDD_GETPASSWORD, nullptr, ScriptedDialogProc);
    EXPECT_TRUE(UnhookWindowsHook(WH_MSGFILTER, TestHook));
    // The \"b\" is missing because its key-down was taken out before it could become a character.
    EXPECT_EQ(typed, "ac");
    std::vector<std::pair<UINT, WPARAM>> keys;
    for (const auto& [code, m] : hookLog.seen) {
        // The hook sees other messages of the dialog too; how many there are is not fixed, so only
        // the key messages are compared.
        if (m.message == WM_KEYDOWN || m.message == WM_KEYUP) {
            EXPECT_EQ(code, MSGF_DIALOGBOX);
            EXPECT_EQ(m.hwnd, field);
            keys.emplace_back(m.message, m.wParam);
        }
    }
    // Each key once, at the field, though an unhandled one travels on to the dialog.
    EXPECT_EQ(keys, (std::vector<std::pair<UINT, WPARAM>>{{WM_KEYDOWN, 'A'},
                                                          {WM_KEYUP, 'A'},
                                                          {WM_KEYDOWN, 'B'},
                                                          {WM_KEYUP, 'B'},
                                                          {WM_KEYDOWN, 'C'},
                                                          {WM_KEYUP, 'C'}}));
}

TEST_F(DialogsTest, MessageBoxAnswersItsButtonAndHooksSeeItWithItsOwnCode) {
    HWND owner = MakeFullScreenWindow();
    hookLog = HookLog{};
    SetWindowsHook(WH_MSGFILTER, TestHook);
    struct BoxCase {
        const char* name;
        UINT style;
        // Pressed one after the other in the same box; the last one has to close it, or MessageBox
        // does not return.
        std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>> keys;
        int answer;
    };
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    // The cases with several keys start from the first button, which has the focus: Right moves
    // from Yes to No and Enter presses it; two Tabs go from Yes over No to Cancel and the space
    // bar presses that. A box with OK alone answers IDOK to Escape, as it has no Cancel.
    const BoxCase cases[] = {
        {"OK by Enter", MB_OK | MB_ICONHAND, {{Qt::Key_Return, none}}, IDOK},
        {"OK by Escape", MB_OK, {{Qt::Key_Escape, none}}, IDOK},
        {"Cancel by Escape", MB_OKCANCEL, {{Qt::Key_Escape, none}}, IDCANCEL},
        {"Yes by Enter", MB_YESNO | MB_ICONQUESTION, {{Qt::Key_Return, none}}, IDYES},
        {"No by its mnemonic", MB_YESNOCANCEL, {{Qt::Key_N, Qt::AltModifier}}, IDNO},
        {"No by the arrow, then Enter",
         MB_YESNO,
         {{Qt::Key_Right, none}, {Qt::Key_Return, none}},
         IDNO},
        {"Cancel by Tab twice, then the space bar",
         MB_YESNOCANCEL,
         {{Qt::Key_Tab, none}, {Qt::Key_Tab, none}, {Qt::Key_Space, none}},
         IDCANCEL},
        {"the close answer by Alt+F4",
         MB_ABORTRETRYIGNORE,
         {{Qt::Key_F4, Qt::AltModifier}},
         IDABORT},
    };
    for (const BoxCase& c : cases) {
        SCOPED_TRACE(c.name);
        TheRecorder().Clear();
        WhenShown([&] {
            QWidget* box = WidgetOfWindow(TopModal());
            ASSERT_NE(box, nullptr);
            ASSERT_TRUE(IsMessageBox(HandleOf(box)));
            for (const auto& [key, modifiers] : c.keys) {
                // Looked up again before each key, because the key before may have moved the focus
                // to another button; the box itself takes the key if nothing in it has the focus.
                QWidget* focus = box->focusWidget();
                QTest::keyClick(focus != nullptr ? focus : box, key, modifiers);
            }
        });
        EXPECT_EQ(MessageBox(owner, "Not enough memory.\n\nTry again.", "Tresk", c.style),
                  c.answer);
        // The owner gets WM_ENABLE twice for each box, once when it is disabled and once when it
        // is enabled again. The recorder is cleared at the start of each case, so the messages do
        // not add up.
        EXPECT_EQ(TheRecorder().Numbers({WM_ENABLE}), (std::vector<UINT>{WM_ENABLE, WM_ENABLE}));
    }
    UnhookWindowsHook(WH_MSGFILTER, TestHook);
    bool sawMessageBoxCode = false;
    for (const auto& entry : hookLog.seen) {
        // The log covers all the boxes, and one entry with the message-box code is enough.
        sawMessageBoxCode = sawMessageBoxCode || entry.first == MSGF_MESSAGEBOX;
    }
    EXPECT_TRUE(sawMessageBoxCode);
}

// What a box shows: its caption, its text whole, the icon of its style, the buttons of its
// style with their texts, the default one with the focus.
TEST_F(DialogsTest, MessageBoxShowsItsTextIconAndButtons) {
    // A single word of 300 letters has no space to wrap at, so the box must break it in the middle
    // or grow to keep it whole.
    const std::string longText(300, 'x');
    struct Case {
        const char* name;
        UINT style;
        std::string text;
        bool icon;
        std::vector<QString> buttons;
        // The id of the button that must be the default and have the focus. In the first case
        // MB_DEFBUTTON2 makes that the second button, No, instead of Yes.
        int focus;
    };
    const Case cases[] = {
        {"a question with the second default",
         MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2,
         "Not enough memory.\n\nTry again.",
         true,
         {"&Yes", "&No", "Cancel"},
         IDNO},
        {"a warning that wraps",
         MB_ICONEXCLAMATION,
         "Please change screen resolution to a 256 color mode.  This screen saver only works "
         "properly with a 256 color palette.",
         true,
         {"OK"},
         IDOK},
        {"no icon, an ampersand, one long word",
         MB_RETRYCANCEL,
         "A & B " + longText,
         false,
         {"&Retry", "Cancel"},
         IDRETRY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WhenShown([&] {
            QWidget* widget = QApplication::activeModalWidget();
            ASSERT_NE(widget, nullptr);
            HWND box = HandleOf(widget);
            ASSERT_TRUE(IsMessageBox(box));
            EXPECT_EQ(widget->windowTitle(), "Caption");
            auto* text = qobject_cast<QLabel*>(ItemWidget(box, 0xFFFF));
            ASSERT_NE(text, nullptr);
            EXPECT_EQ(text->text().toStdString(), c.text);
            // The whole text shows: wrapped at its width, it needs no more than its height,
            // and the label lies inside the box.
            EXPECT_LE(text->heightForWidth(text->width()), text->height());
            EXPECT_TRUE(widget->rect().contains(text->geometry())) << text->width();
            auto* icon = qobject_cast<QLabel*>(ItemWidget(box, 20));
            // A box without an icon may lack the control or have one with an empty picture; both
            // count as no icon.
            EXPECT_EQ(icon != nullptr && !icon->pixmap().isNull(), c.icon);
            std::vector<QString> shown;
            // Every id a message box can have here is tried and the missing ones are skipped, so a
            // button too many is noticed as well as one too few.
            for (int id : {IDOK, IDCANCEL, IDABORT, IDRETRY, IDIGNORE, IDYES, IDNO}) {
                if (auto* button = qobject_cast<QPushButton*>(ItemWidget(box, id))) {
                    shown.push_back(button->text());
                    EXPECT_EQ(button->isDefault(), id == c.focus) << id;
                    EXPECT_TRUE(widget->rect().contains(button->geometry())) << id;
                }
            }
            // The buttons were collected in the order of the id list, not as they stand in the
            // box: the first case gives Cancel, Yes, No. Sorting both lists compares which buttons
            // there are and leaves their order out.
            std::sort(shown.begin(), shown.end());
            std::vector<QString> expected = c.buttons;
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(shown, expected);
            // The layer and Qt each keep a focus of their own, and the two have to agree on the
            // same button.
            EXPECT_EQ(GetFocus(), GetDlgItem(box, c.focus));
            EXPECT_EQ(widget->focusWidget(), ItemWidget(box, c.focus));
            // Escape closes all three boxes, since each has either a Cancel button or OK alone.
            // The answer is not checked here.
            QTest::keyClick(widget->focusWidget() != nullptr ? widget->focusWidget() : widget,
                            Qt::Key_Escape);
        });
        MessageBox(nullptr, c.text.c_str(), "Caption", c.style);
    }
}

} // namespace

namespace {

// The kinds that the configuration dialogs use, in one template.
constexpr DialogControl kKindsControls[] = {
    {ControlClass::Button, BS_GROUPBOX, "&Configuration", -1, 3, 6, 85, 47},
    {ControlClass::Button, BS_AUTORADIOBUTTON | WS_GROUP, "&All Clockwise", 1024, 11, 18, 54, 10},
    {ControlClass::Button, BS_AUTORADIOBUTTON, "&Symmetric", 1025, 11, 29, 44, 10},
    {ControlClass::Button, BS_AUTORADIOBUTTON, "In and &Out", 1030, 11, 40, 46, 10},
    {ControlClass::Button, BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP, "Sp&lit In/Out", 1032, 11, 66,
     49, 10},
    {ControlClass::Static, SS_RIGHT, "&Vertical", -1, 149, 19, 26, 8},
    {ControlClass::Edit, WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP, nullptr, 1027, 149, 31, 32, 12},
    {ControlClass::Static, SS_CENTER, "%d sets", 1023, 8, 82, 152, 8},
    {ControlClass::Static, SS_BLACKFRAME, nullptr, -1, 3, 77, 162, 18},
    {ControlClass::Static, SS_GRAYRECT, nullptr, 2042, 4, 163, 182, 25},
    {ControlClass::Button, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, "OK", 1, 3, 193, 85, 16},
    {ControlClass::Button, BS_PUSHBUTTON | WS_TABSTOP, "Cancel", 2, 91, 193, 41, 16},
};
// Handed to DialogBoxIndirect by address, so it is not looked up by its id and may share the 1
// with the other template of this file. The last value follows the array, so a control can be
// added there without a change here.
constexpr DialogTemplate kKinds = {1,
                                   WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
                                   "Plimora",
                                   "Helv",
                                   8,
                                   62,
                                   44,
                                   190,
                                   212,
                                   kKindsControls,
                                   std::size(kKindsControls)};

TEST_F(DialogsTest, CheckBoxesRadioButtonsLabelsAndFramesOfATemplate) {
    std::vector<std::pair<int, UINT>> checks; // (id, state after its click)
    script.handle = [&checks](HWND dialog, UINT message, WPARAM wParam, LPARAM) -> BOOL {
        if (message == WM_INITDIALOG) {
            // Both starting states are chosen so that the clicks below change them: 1025 is on and
            // must go off when 1030 is clicked, and the check box 1032 is on and must be cleared
            // by its own click.
            CheckDlgButton(dialog, 1025, 1);
            SendDlgItemMessage(dialog, 1032, BM_SETCHECK, 1, 0);
            SetDlgItemText(dialog, 1023, "21 sets");
        } else if (message == WM_COMMAND && wParam != IDOK && wParam != IDCANCEL) {
            // The state is read while the command is being handled. An automatic button has
            // changed itself before it reports, so this is already the new state.
            checks.emplace_back(int(wParam), IsDlgButtonChecked(dialog, int(wParam)));
        }
        return message == WM_INITDIALOG;
    };
    WhenShown([] {
        EXPECT_TRUE(IsDlgButtonChecked(script.dialog, 1025));
        // The radio group runs from 1024, which has WS_GROUP, up to the next control with that
        // style, 1032. So 1025 and 1030 exclude each other, while the check box stays outside the
        // group.
        QTest::mouseClick(ItemWidget(script.dialog, 1030), Qt::LeftButton);
        EXPECT_FALSE(IsDlgButtonChecked(script.dialog, 1025)); // one of the group at a time
        EXPECT_TRUE(IsDlgButtonChecked(script.dialog, 1030));
        QTest::mouseClick(ItemWidget(script.dialog, 1032), Qt::LeftButton);
        auto* label = qobject_cast<QLabel*>(ItemWidget(script.dialog, 1023));
        EXPECT_EQ(label->text(), "21 sets");
        EXPECT_TRUE(label->alignment().testFlag(Qt::AlignHCenter));
        char text[16];
        GetDlgItemText(script.dialog, 1023, text, sizeof text);
        EXPECT_STREQ(text, "21 sets");
        EXPECT_NE(GetDlgItem(script.dialog, 2042), nullptr);
        // The template does not list WS_CHILD for this field; the style has to be added when the
        // control is made.
        EXPECT_EQ(GetWindowLong(GetDlgItem(script.dialog, 1027), GWL_STYLE) & WS_CHILD, WS_CHILD);
        EXPECT_EQ(HWND(GetWindowWord(GetDlgItem(script.dialog, 1027), GWW_HWNDPARENT)),
                  script.dialog);
        EndDialog(script.dialog, 1);
    });
    EXPECT_EQ(DialogBoxIndirect(nullptr, &kKinds, nullptr, ScriptedDialogProc), 1);
    // Clicking 1030 turned it on, and clicking 1032 cleared its mark. Radio button 1025, which
    // went off on its own, reports nothing, and the checks made by the program during
    // WM_INITDIALOG report nothing either.
    EXPECT_EQ(checks, (std::vector<std::pair<int, UINT>>{{1030, 1}, {1032, 0}}));
}

} // namespace

namespace {

// A dialog procedure that handles its deactivation refuses it (the window's answer to
// WM_NCACTIVATE 0 is then 0, after which the layer takes the activation back, as the
// input tests show for windows); one that leaves it to the default lets it through.
TEST_F(DialogsTest, DeactivationHandledByTheDialogIsRefused) {
    // Static so that the handler, which captures nothing, sees the value change from one dialog to
    // the next.
    static bool refuse = false;
    script.handle = [](HWND, UINT message, WPARAM wParam, LPARAM) -> BOOL {
        return refuse && message == WM_NCACTIVATE && wParam == 0; // as the prompt does
    };
    std::vector<LRESULT> answers;
    for (bool r : {true, false}) {
        refuse = r;
        WhenShown([&] {
            // Sent directly, so the answers come from the dialog's window procedure whatever the
            // real activation is. The activation that follows is answered with 1 in both rounds,
            // as the handler only claims the deactivation.
            answers.push_back(SendMessage(script.dialog, WM_NCACTIVATE, 0, 0));
            answers.push_back(SendMessage(script.dialog, WM_NCACTIVATE, 1, 0));
            EndDialog(script.dialog, 0);
        });
        DialogBox(nullptr, IDD_GETPASSWORD, nullptr, ScriptedDialogProc);
    }
    // The first pair is from the refusing round: 0 to the deactivation and 1 to the activation.
    // The second pair is from the default: 1 to both.
    EXPECT_EQ(answers, (std::vector<LRESULT>{0, 1, 1, 1}));
    // The activation leaving the program reaches the dialog as WM_NCACTIVATE 0.
    refuse = false;
    WhenShown([] {
        QWidget* dialog = WidgetOfWindow(script.dialog);
        // The dialog must really be the active window first; otherwise taking the activation away
        // would change nothing and no message would come.
        RunUntil([&] { return QApplication::activeWindow() == dialog; });
        QApplication::setActiveWindow(nullptr);
        EndDialog(script.dialog, 0);
    });
    DialogBox(nullptr, IDD_GETPASSWORD, nullptr, ScriptedDialogProc);
    // The script is not reset between the three dialogs of this test, so the log also has the
    // messages sent by hand above. The last of those had wParam 1, so a 0 at the end comes from
    // the third dialog.
    ASSERT_FALSE(DialogGot(WM_NCACTIVATE).empty());
    EXPECT_EQ(DialogGot(WM_NCACTIVATE).back().wParam, 0u);
    EXPECT_EQ(DialogGot(WM_ACTIVATE).back().wParam, WA_INACTIVE);
}

} // namespace

namespace {

// Controls that the program checks itself, and one it has hidden.
constexpr DialogControl kManualControls[] = {
    {ControlClass::Button, BS_CHECKBOX | WS_TABSTOP, "&Manual", 10, 4, 4, 60, 10},
    {ControlClass::Button, BS_RADIOBUTTON, "&Radio", 11, 4, 16, 60, 10},
    {ControlClass::Button, BS_PUSHBUTTON | WS_TABSTOP, "&Hidden", 12, 4, 28, 60, 14},
    {ControlClass::Button, BS_PUSHBUTTON | WS_TABSTOP, "&Help", 13, 4, 44, 60, 14},
    {ControlClass::Button, BS_DEFPUSHBUTTON | WS_TABSTOP, "OK", 1, 4, 60, 60, 14},
};
// Two of its controls, 12 and 13, share the mnemonic H, which is what lets the test below see
// whether the hidden one is passed over.
constexpr DialogTemplate kManual = {1,
                                    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
                                    "Manual",
                                    "Helv",
                                    8,
                                    0,
                                    0,
                                    80,
                                    80,
                                    kManualControls,
                                    std::size(kManualControls)};

// A mnemonic presses the control as a click would: a manual check box or radio button
// reports to the dialog without changing; a hidden control is passed over.
TEST_F(DialogsTest, MnemonicsReportManualButtonsAndPassOverHiddenOnes) {
    std::vector<std::pair<int, UINT>> commands; // (id, checked when it came)
    script.handle = [&commands](HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) -> BOOL {
        if (message == WM_INITDIALOG) {
            // Hidden before the dialog is used, so that Alt+H has to go on to the next control
            // with that letter, 13.
            ShowWindow(GetDlgItem(dialog, 12), SW_HIDE);
        } else if (message == WM_COMMAND) {
            EXPECT_EQ(HIWORD(uint32_t(lParam)), BN_CLICKED);
            // The state is noted as the command arrives. A button that is not automatic leaves its
            // mark to the program, and this handler sets none, so 0 is expected each time.
            commands.emplace_back(int(wParam), IsDlgButtonChecked(dialog, int(wParam)));
        }
        return message == WM_INITDIALOG;
    };
    WhenShown([] {
        WidgetOfWindow(script.dialog)->activateWindow(); // keys go to the active window
        QApplication::processEvents();
        ItemWidget(script.dialog, IDOK)->setFocus();
        // The focus is asked for anew before each key, since a mnemonic may move it to the control
        // that it presses.
        for (Qt::Key key : {Qt::Key_M, Qt::Key_R, Qt::Key_H}) {
            QTest::keyClick(QApplication::focusWidget(), key, Qt::AltModifier);
        }
        // The last mnemonic, Alt+H, also moved the focus, and to the visible button, not to the
        // hidden one in front of it.
        EXPECT_EQ(GetDlgCtrlID(GetFocus()), 13);
        EndDialog(script.dialog, 1);
    });
    EXPECT_EQ(DialogBoxIndirect(nullptr, &kManual, nullptr, ScriptedDialogProc), 1);
    // One command for each key: M reports 10 and R reports 11, both still unchecked, and H reports
    // 13. An entry for 12 would mean that the hidden button was pressed.
    EXPECT_EQ(commands, (std::vector<std::pair<int, UINT>>{{10, 0}, {11, 0}, {13, 0}}));
}

} // namespace
