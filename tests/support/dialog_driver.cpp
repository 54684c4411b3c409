#include "tests/support/dialog_driver.h"

#include "dialogs/configure_dialog.h"
#include "platform/dialog.h"
#include "platform/help_testing.h"
#include "platform/message_loop.h"
#include "platform/messages.h"
#include "platform/profile.h"
#include "platform/window.h"
#include "platform/window_testing.h"
#include "shared/shell_state.h"
#include "shared/shell_strings.h"
#include "shell/change_password.h"
#include "shell/help_hook.h"
#include "tests/support/engine_state.h"
#include "tests/support/test_application.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <deque>
#include <vector>

namespace {

const auto* const environment =
    ::testing::AddGlobalTestEnvironment(new TestApplication("dialog_test"));

std::deque<std::function<void()>>& Steps() {
    static std::deque<std::function<void()>> steps;
    return steps;
}

bool stepsDone = false;

// The modal window on top when each step that is still running began. A step that opens
// a dialog is still running while that dialog's loop runs; the next step waits until
// that loop has started, so that it never acts on a dialog that is half made.
std::vector<HWND> runningSteps;

// Steps are a few milliseconds apart, so that the modal loop handles what a step caused
// (posted messages, the windowing system's events) before the next one starts.
constexpr int StepGapMs = 5;

// Each run of a dialog has its own chain of steps; a tick left over from an earlier run
// does nothing.
int generation = 0;

void RunNextStep(int chain);

void ArmNextStep() {
    const int chain = generation;
    QTimer::singleShot(StepGapMs, [chain] { RunNextStep(chain); });
}

void RunNextStep(int chain) {
    if (chain != generation)
        return;
    if (Steps().empty()) {
        stepsDone = true;
        return;
    }
    if (!runningSteps.empty() && TopModal() == runningSteps.back()) {
        ArmNextStep();
        return;
    }
    std::function<void()> step = std::move(Steps().front());
    Steps().pop_front();
    // The next step is armed before this one runs: a step that opens a nested dialog
    // returns only when that dialog has ended, and the steps inside it must run meanwhile.
    ArmNextStep();
    // Keys go to the active window, as they do on a desktop: the headless platform
    // activates a window only when asked.
    if (QWidget* modal = QApplication::activeModalWidget();
        modal != nullptr && !modal->isActiveWindow()) {
        modal->activateWindow();
        QApplication::processEvents();
    }
    runningSteps.push_back(TopModal());
    step();
    runningSteps.pop_back();
}

} // namespace

void Then(std::function<void()> step) {
    Steps().push_back(std::move(step));
}

int RunDialog(unsigned templateId, DLGPROC procedure, HWND owner) {
    stepsDone = false;
    runningSteps.clear();
    // A dialog that is still up when its steps are over is a failure: cancel it, and
    // every dialog or box above it, so that the test ends.
    Then([] {});
    ++generation;
    ArmNextStep();
    bool expired = false;
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [&expired] {
        expired = true;
        Steps().clear();
    });
    watchdog.start(8000);
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (!stepsDone && !expired)
            return;
        if (QWidget* modal = QApplication::activeModalWidget()) {
            ADD_FAILURE() << "a dialog is still open after the steps: "
                          << modal->windowTitle().toStdString();
            if (HWND dialog = HandleOf(modal); IsMessageBox(dialog))
                PostMessage(dialog, WM_CLOSE, 0, 0); // answered as if closed
            else if (dialog != nullptr)
                EndDialog(dialog, -2);
        }
    });
    closer.start(200);
    const int result = DialogBox(InstanceHandle, WORD(templateId), owner, procedure);
    Steps().clear();
    ++generation;
    EXPECT_FALSE(expired) << "the steps did not finish in time";
    return result;
}

HWND ActiveDialog() {
    QWidget* modal = QApplication::activeModalWidget();
    return modal != nullptr ? HandleOf(modal) : nullptr;
}

QWidget* Item(HWND dialog, int id) {
    return WidgetOf(GetDlgItem(dialog, id));
}

QWidget* FocusWidget() {
    QWidget* focus = QApplication::focusWidget();
    if (focus == nullptr) {
        if (QWidget* modal = QApplication::activeModalWidget())
            focus = modal->focusWidget() != nullptr ? modal->focusWidget() : modal;
    }
    return focus;
}

int FocusId() {
    HWND focus = GetFocus();
    return focus != nullptr ? GetDlgCtrlID(focus) : 0;
}

void Type(const char* text) {
    QTest::keyClicks(FocusWidget(), QString::fromLatin1(text));
}

void Key(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QTest::keyClick(FocusWidget(), key, modifiers);
}

void Click(HWND dialog, int id) {
    QWidget* widget = Item(dialog, id);
    ASSERT_NE(widget, nullptr) << "no control " << id;
    ASSERT_TRUE(widget->isEnabled()) << "control " << id << " is disabled";
    // The button takes the focus, as a click gives it, and the space bar presses it.
    widget->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(widget, Qt::Key_Space);
}

std::string ItemText(HWND dialog, int id) {
    char text[256] = {};
    GetDlgItemText(dialog, id, text, sizeof text);
    return text;
}

bool Checked(HWND dialog, int id) {
    return IsDlgButtonChecked(dialog, id) != 0;
}

bool Enabled(HWND dialog, int id) {
    return IsWindowEnabled(GetDlgItem(dialog, id)) != 0;
}

bool IsDefault(HWND dialog, int id) {
    const LRESULT answer = SendMessage(dialog, DM_GETDEFID, 0, 0);
    return HIWORD(uint32_t(answer)) == DC_HASDEFID && int16_t(LOWORD(uint32_t(answer))) == id;
}

BoxSeen AnswerMessageBox() {
    BoxSeen seen;
    // The window manager's top modal window: a box over the saver is no modal window for
    // Qt.
    HWND box = TopModal();
    QWidget* widget = WidgetOf(box);
    if (!IsMessageBox(box) || widget == nullptr)
        return seen;
    seen.shown = true;
    char caption[256] = {};
    GetWindowText(box, caption, sizeof caption);
    seen.caption = caption;
    std::vector<char> text(4096);
    GetDlgItemText(box, 0xFFFF, text.data(), int(text.size()));
    seen.text = text.data();
    QTest::keyClick(widget->focusWidget() != nullptr ? widget->focusWidget() : widget,
                    Qt::Key_Return);
    return seen;
}

void DialogTest::SetUp() {
    profile_ = folder_.File("control.ini");
    SetProfileFileOverride(profile_.c_str());
    ResetEngineState();
    ConfigureDialog = ConfigureDialogRecord{};
    ChangePassword = ChangePasswordRecord{};
    HelpTesting::SetUnavailable(false);
    HelpTesting::Close();
    LoadSectionName();
    HelpRequestMessage = RegisterWindowMessage(SectionName);
    LoadShellStrings();
    InstallHelpHook();
    Steps().clear();
}

void DialogTest::TearDown() {
    RemoveHelpHook();
    HelpTesting::Close();
    SetProfileFileOverride(nullptr);
}

void DialogTest::WriteProfile(const std::string& text) {
    WriteBytes(profile_, text);
}

std::string DialogTest::Profile() const {
    return ReadBytes(profile_);
}

std::string DialogTest::Entry(const std::string& section, const std::string& key) const {
    char value[256];
    GetPrivateProfileString(section.c_str(), key.c_str(), "(absent)", value, sizeof value,
                            "control.ini");
    return value;
}
