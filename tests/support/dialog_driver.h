// Driving the program's real dialogs as a user does: keys typed into the focused
// control, buttons clicked, message boxes answered, all while the dialogs run their own
// modal loops. The profile is a file in a temporary folder.
#pragma once

#include "tests/support/temp_folder.h"

#include "platform/messages.h"
#include "platform/types.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <Qt>
#include <functional>
#include <string>

// The steps of a test, run one after another inside whatever modal loop is running
// then. Each step runs once the messages caused by the step before have been handled,
// so a step that opens a nested dialog is followed by steps inside that dialog.
void Then(std::function<void()> step);
// Runs the dialog of the template with the procedure, owned by `owner`, and the steps
// queued with Then while it runs; answers the dialog's result. A dialog still open
// after the steps, or after a few seconds, fails the test and is cancelled.
int RunDialog(unsigned templateId, DLGPROC procedure, HWND owner = nullptr);

// The top modal dialog or message box now.
HWND ActiveDialog();
QWidget* Item(HWND dialog, int id);
QWidget* FocusWidget();
int FocusId(); // the control number of the focused control, or 0

// Keys to the focused control, through the windowing system's normal route.
void Type(const char* text);
void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void Click(HWND dialog, int id);

std::string ItemText(HWND dialog, int id);
bool Checked(HWND dialog, int id);
bool Enabled(HWND dialog, int id);
bool IsDefault(HWND dialog, int id);

// A message box up now: its text and caption, and answering it with OK (Enter).
struct BoxSeen {
    bool shown = false;
    std::string caption;
    std::string text;
};
BoxSeen AnswerMessageBox();

// The profile as a file of the test's own, the settings and dialog state at their
// initial values, the help request message registered and the help hook installed.
class DialogTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    void WriteProfile(const std::string& text);
    std::string Profile() const;
    // The value of the entry in the profile's text, or "(absent)".
    std::string Entry(const std::string& section, const std::string& key) const;

    TempFolder folder_;
    std::string profile_;
};
