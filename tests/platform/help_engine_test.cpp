// The help engine without a windowing system: which topic each request and each input
// of the help window leads to, the page and title it is shown with, and help that cannot
// be shown. A driver of the test's own records what the window would show.

#include "platform/core/help_driver.h"
#include "platform/help.h"
#include "platform/help_testing.h"
#include "platform/messages.h"
#include "platform/resource_tables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A help text of three topics, the second with a title that HTML must not read as markup.
const HelpTopic kTopics[] = {
    {0, "start", "Index;Contents", "Overview", "<p>See <a href=\"#knobs\">the knobs</a>.</p>"},
    {42, "knobs", "Knobs;Dials & Buttons", "Knobs <&> \"dials\"", "<p>Turn them.</p>"},
    {7, "last", "Last", "Last words", "<p>\xe9t\xe9</p>"}, // ANSI bytes: "été"
};

struct Shown {
    HWND asking;
    HelpPage page;
};
std::vector<Shown> shown;
int hides = 0;
bool windowCanBeMade = true;

bool RecordShow(HWND asking, const HelpPage& page) {
    if (!windowCanBeMade)
        return false;
    shown.push_back({asking, page});
    return true;
}
void RecordHide() {
    ++hides;
}

uintptr_t Key(const char* keyword) {
    return reinterpret_cast<uintptr_t>(keyword);
}

class HelpEngineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        program_ = ProgramResources();
        ProgramResourceTables tables;
        tables.helpTopics = kTopics;
        tables.helpTopicCount = 3;
        tables.facts.helpFile = "knobs.hlp";
        tables.facts.helpTitle = "Knob Help";
        SetProgramResources(tables);
        HelpDriver driver;
        driver.show = &RecordShow;
        driver.hide = &RecordHide;
        InstallHelpDriver(driver);
        shown.clear();
        hides = 0;
        windowCanBeMade = true;
    }
    void TearDown() override {
        HelpTesting::SetUnavailable(false);
        HelpTesting::Close();
        InstallHelpDriver(HelpDriver{});
        SetProgramResources(program_);
    }
    ProgramResourceTables program_;
};

TEST_F(HelpEngineTest, EachRequestShowsItsTopic) {
    struct Case {
        UINT command;
        uintptr_t data;
        int topic;
    };
    const Case cases[] = {
        {HELP_INDEX, 0, 0},
        {HELP_CONTEXT, 42, 1},
        {HELP_CONTEXT, 7, 2},
        {HELP_CONTEXT, 0, 0},   // the index has no context number: no topic, the contents
        {HELP_CONTEXT, 999, 0}, // no such topic: the contents
        {HELP_KEY, Key("Knobs"), 1},
        {HELP_KEY, Key("dials & buttons"), 1}, // without regard to case, blanks and all
        {HELP_KEY, Key("Knob"), 0},            // a keyword matches whole or not at all
        {HELP_KEY, Key(""), 0},
        {HELP_KEY, 0, 0}, // no keyword at all
        {HELP_KEY, Key("last"), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.command << " " << c.data);
        EXPECT_EQ(WinHelp(nullptr, "knobs.hlp", c.command, c.data), 1);
        EXPECT_EQ(HelpTesting::ShownTopic(), c.topic);
    }
    EXPECT_EQ(shown.size(), std::size(cases));
    EXPECT_EQ(WinHelp(nullptr, "KNOBS.HLP", HELP_INDEX, 0), 1); // the file's name too
}

TEST_F(HelpEngineTest, PagesAndTitles) {
    const HWND asking = reinterpret_cast<HWND>(uintptr_t(0x1234));
    WinHelp(asking, "knobs.hlp", HELP_INDEX, 0);
    WinHelp(nullptr, "knobs.hlp", HELP_CONTEXT, 42);
    WinHelp(nullptr, "knobs.hlp", HELP_CONTEXT, 7);
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].asking, asking);
    // The contents page has the window's title already, and no link to itself.
    EXPECT_EQ(shown[0].page.title, "Overview");
    EXPECT_EQ(shown[0].page.html, "<h2>Overview</h2><p>See <a href=\"#knobs\">the knobs</a>.</p>");
    // Other topics add their title to the program's, and lead back to the contents.
    EXPECT_EQ(shown[1].page.title, "Knob Help - Knobs <&> \"dials\"");
    EXPECT_EQ(shown[1].page.html, "<h2>Knobs &lt;&amp;&gt; &quot;dials&quot;</h2><p>Turn them.</p>"
                                  "<p><a href=\"#start\">Contents</a></p>");
    // ANSI bytes reach the driver as UTF-8.
    EXPECT_NE(shown[2].page.html.find("<p>\xc3\xa9t\xc3\xa9</p>"), std::string::npos);
}

// What the window's links, buttons and keys do, each from the second topic shown.
TEST_F(HelpEngineTest, WindowInputLeadsWhereTheEngineSays) {
    enum class Input { Link, Contents, Close, Key };
    struct Case {
        const char* what;
        Input input;
        const char* link;
        WPARAM key;
        bool taken; // for a key: whether the engine took it
        int topic;  // shown after it; -1 closed
    };
    const Case cases[] = {
        {"link to a topic", Input::Link, "last", 0, false, 2},
        {"link to the contents", Input::Link, "start", 0, false, 0},
        {"link to no topic", Input::Link, "nowhere", 0, false, 1},
        {"link by a title, not a name", Input::Link, "Last words", 0, false, 1},
        {"contents button", Input::Contents, nullptr, 0, false, 0},
        {"close button or close", Input::Close, nullptr, 0, false, -1},
        {"Escape", Input::Key, nullptr, VK_ESCAPE, true, -1},
        {"Enter", Input::Key, nullptr, VK_RETURN, false, 1},
        {"F1", Input::Key, nullptr, VK_F1, false, 1},
        {"a letter", Input::Key, nullptr, 'Q', false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(WinHelp(nullptr, "knobs.hlp", HELP_CONTEXT, 42), 1);
        const int hidesBefore = hides;
        switch (c.input) {
        case Input::Link:
            HelpLinkFollowed(c.link);
            break;
        case Input::Contents:
            HelpContentsAsked();
            break;
        case Input::Close:
            HelpCloseAsked();
            break;
        case Input::Key:
            EXPECT_EQ(HelpKeyPressed(c.key), c.taken);
            break;
        }
        EXPECT_EQ(HelpTesting::ShownTopic(), c.topic);
        EXPECT_EQ(hides - hidesBefore, c.topic < 0 ? 1 : 0);
    }
    // A closed window's keys are not the engine's, and its late links show nothing.
    HelpCloseAsked();
    const size_t pages = shown.size();
    EXPECT_FALSE(HelpKeyPressed(VK_ESCAPE));
    HelpLinkFollowed("last");
    HelpContentsAsked();
    EXPECT_EQ(shown.size(), pages);
    EXPECT_EQ(HelpTesting::ShownTopic(), -1);
}

TEST_F(HelpEngineTest, QuitClosesTheWindowAndIsHarmlessWhenClosed) {
    WinHelp(nullptr, "knobs.hlp", HELP_INDEX, 0);
    EXPECT_EQ(WinHelp(nullptr, "knobs.hlp", HELP_QUIT, 0), 1);
    EXPECT_EQ(HelpTesting::ShownTopic(), -1);
    EXPECT_EQ(WinHelp(nullptr, "any.hlp", HELP_QUIT, 0), 1);
    EXPECT_EQ(HelpTesting::ShownTopic(), -1);
}

TEST_F(HelpEngineTest, HelpThatCannotBeShownAnswersZero) {
    struct Case {
        const char* what;
        const char* file;
        UINT command;
    };
    const Case cases[] = {
        {"another help file", "tresk.hlp", HELP_INDEX},
        {"a file's name in part", "knobs", HELP_INDEX},
        {"no name", "", HELP_INDEX},
        {"no name at all", nullptr, HELP_INDEX},
        {"a command the engine does not know", "knobs.hlp", 0x0004},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(WinHelp(nullptr, c.file, c.command, 0), 0);
        EXPECT_EQ(HelpTesting::ShownTopic(), -1);
    }
    HelpTesting::SetUnavailable(true);
    EXPECT_EQ(WinHelp(nullptr, "knobs.hlp", HELP_CONTEXT, 42), 0);
    HelpTesting::SetUnavailable(false);
    windowCanBeMade = false; // the driver has no window to show it in
    EXPECT_EQ(WinHelp(nullptr, "knobs.hlp", HELP_CONTEXT, 42), 0);
    InstallHelpDriver(HelpDriver{}); // no driver at all
    EXPECT_EQ(WinHelp(nullptr, "knobs.hlp", HELP_CONTEXT, 42), 0);
    EXPECT_EQ(HelpTesting::ShownTopic(), -1);
    EXPECT_TRUE(shown.empty());
}

// The help file and the title are the program's: until it hands them over, the engine
// knows no help file at all, whatever topics it holds.
TEST_F(HelpEngineTest, TheProgramNamesItsHelpFile) {
    ProgramResourceTables tables = ProgramResources();
    tables.facts = ProgramFacts{};
    SetProgramResources(tables);
    EXPECT_EQ(WinHelp(nullptr, "knobs.hlp", HELP_INDEX, 0), 0);
    EXPECT_EQ(WinHelp(nullptr, "", HELP_INDEX, 0), 0);
    tables.facts.helpFile = "other.hlp";
    SetProgramResources(tables);
    EXPECT_EQ(WinHelp(nullptr, "knobs.hlp", HELP_INDEX, 0), 0);
    EXPECT_EQ(WinHelp(nullptr, "Other.Hlp", HELP_INDEX, 0), 1);
    // And without topics there is nothing to show, in the program's own file either.
    tables.helpTopics = nullptr;
    SetProgramResources(tables);
    EXPECT_EQ(WinHelp(nullptr, "other.hlp", HELP_INDEX, 0), 0);
}

} // namespace
