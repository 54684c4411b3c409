// The help engine: the four requests open the help window at their topic or close it,
// and help that cannot be shown answers 0.

#include "platform/help.h"
#include "platform/help_testing.h"
#include "platform/resource_tables.h"
#include "resources/help_text.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QTextBrowser>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// An unknown name gives -2, not -1, because ShownTopic answers -1 when no help is shown. With -1 a
// misspelt name would match a closed window.
int TopicNamed(const char* name) {
    for (int i = 0; i < kHelpTopicCount; ++i) {
        if (std::strcmp(kHelpTopics[i].name, name) == 0)
            return i;
    }
    return -2;
}

// HELP_KEY carries its keyword as an address in the integer argument. The keywords here are string
// literals, so the address stays valid for the whole run.
uintptr_t Key(const char* keyword) {
    return reinterpret_cast<uintptr_t>(keyword);
}

class HelpTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // QApplication keeps references to argc and argv, so they are static and outlive this
        // function.
        static int argc = 1;
        static char name[] = "help_test";
        static char* argv[] = {name, nullptr};
        // Qt allows one application object per process, so an existing one is reused.
        if (QApplication::instance() == nullptr)
            new QApplication(argc, argv);
    }
    // The unavailable switch and the help window outlast a test, so both are put back for the next
    // one, even after a failed check.
    void TearDown() override {
        HelpTesting::SetUnavailable(false);
        HelpTesting::Close();
    }
};

TEST_F(HelpTest, EachRequestShowsItsTopic) {
    struct Case {
        UINT command;
        uintptr_t data;
        const char* topic;
    };
    const Case cases[] = {
        {HELP_INDEX, 0, "contents"},
        {HELP_CONTEXT, 9000, "password"},
        {HELP_KEY, Key("Palette"), "palette"},
        {HELP_KEY, Key("Speed Limit"), "speed"},
        {HELP_KEY, Key("speed limit"), "speed"}, // keywords match without regard to case
        {HELP_KEY, Key("Speed"), "speed"},
        {HELP_KEY, Key("Spee"), "contents"}, // a keyword matches whole or not at all
        {HELP_CONTEXT, 1234, "contents"},    // no such topic: the contents
    };
    // The window is not closed between cases, so a request must also replace the topic shown
    // before it.
    for (const Case& c : cases) {
        EXPECT_NE(WinHelp(nullptr, "tresk.hlp", c.command, c.data), 0) << c.topic;
        EXPECT_EQ(HelpTesting::ShownTopic(), TopicNamed(c.topic)) << c.topic;
    }
    WinHelp(nullptr, "tresk.hlp", HELP_KEY, Key("Speed Limit"));
    EXPECT_NE(HelpTesting::ShownText().find("Speed Limit"), std::string::npos);
}

TEST_F(HelpTest, PasswordTopicExplainsTheProtection) {
    // The file name is matched without regard to case: capitals here, small letters in the other
    // tests.
    WinHelp(nullptr, "TRESK.HLP", HELP_CONTEXT, 9000);
    const std::string text = HelpTesting::ShownText();
    EXPECT_NE(text.find("Password protection"), std::string::npos);
    EXPECT_NE(text.find("20 characters"), std::string::npos);
}

TEST_F(HelpTest, QuitClosesTheWindow) {
    WinHelp(nullptr, "tresk.hlp", HELP_INDEX, 0);
    EXPECT_EQ(HelpTesting::ShownTopic(), kHelpIndexTopic);
    EXPECT_NE(WinHelp(nullptr, "tresk.hlp", HELP_QUIT, 0), 0);
    EXPECT_EQ(HelpTesting::ShownTopic(), -1);
    EXPECT_EQ(HelpTesting::ShownText(), "");
    // Quitting when nothing is shown is harmless.
    EXPECT_NE(WinHelp(nullptr, "tresk.hlp", HELP_QUIT, 0), 0);
}

// The window that shows help, found by its title.
QWidget* ShownHelpWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && widget->windowTitle().startsWith("Plimora Help"))
            return widget;
    }
    return nullptr;
}

// The window's own input reaches the engine, which decides: Escape closes it, another
// key does not, and its buttons show the contents and close it.
TEST_F(HelpTest, TheWindowsKeysAndButtonsDoWhatTheEngineSays) {
    WinHelp(nullptr, "tresk.hlp", HELP_KEY, Key("Palette"));
    QWidget* window = ShownHelpWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), "Plimora Help - The palette");
    QPushButton* contents = nullptr;
    QPushButton* close = nullptr;
    for (QPushButton* button : window->findChildren<QPushButton*>()) {
        (button->text() == "&Contents" ? contents : close) = button;
    }
    ASSERT_NE(contents, nullptr);
    ASSERT_NE(close, nullptr);
    contents->click();
    EXPECT_EQ(HelpTesting::ShownTopic(), kHelpIndexTopic);
    EXPECT_EQ(window->windowTitle(), "Plimora Help");
    QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    QApplication::sendEvent(window, &other);
    EXPECT_EQ(HelpTesting::ShownTopic(), kHelpIndexTopic);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(window, &escape);
    EXPECT_EQ(HelpTesting::ShownTopic(), -1);
    EXPECT_FALSE(window->isVisible());
    WinHelp(nullptr, "tresk.hlp", HELP_INDEX, 0);
    ASSERT_EQ(ShownHelpWindow(), window);
    close->click();
    EXPECT_EQ(HelpTesting::ShownTopic(), -1);
    EXPECT_FALSE(window->isVisible());
    // The windowing system's close is the engine's too.
    WinHelp(nullptr, "tresk.hlp", HELP_INDEX, 0);
    window->close();
    EXPECT_EQ(HelpTesting::ShownTopic(), -1);
}

TEST_F(HelpTest, HelpThatCannotBeShownAnswersZero) {
    // Any name but the program's own help file is refused, including an empty or null one, and no
    // window opens.
    EXPECT_EQ(WinHelp(nullptr, "other.hlp", HELP_INDEX, 0), 0);
    EXPECT_EQ(WinHelp(nullptr, "", HELP_INDEX, 0), 0);
    EXPECT_EQ(WinHelp(nullptr, nullptr, HELP_INDEX, 0), 0);
    EXPECT_EQ(HelpTesting::ShownTopic(), -1);
    HelpTesting::SetUnavailable(true);
    EXPECT_EQ(WinHelp(nullptr, "tresk.hlp", HELP_CONTEXT, 9000), 0);
    EXPECT_EQ(HelpTesting::ShownTopic(), -1);
    HelpTesting::SetUnavailable(false);
    // Without the program's help text there is no topic to show.
    const ProgramResourceTables program = ProgramResources();
    // The resource tables are shared by the whole process, so a copy is kept above and put back
    // below. The checks in between are EXPECTs, which do not return early and skip that step.
    SetProgramResources(ProgramResourceTables{});
    EXPECT_EQ(WinHelp(nullptr, "tresk.hlp", HELP_INDEX, 0), 0);
    EXPECT_EQ(HelpTesting::ShownTopic(), -1);
    SetProgramResources(program);
    // Help works again at once, so the earlier failure for lack of tables is not remembered.
    EXPECT_NE(WinHelp(nullptr, "tresk.hlp", HELP_INDEX, 0), 0);
}

} // namespace
