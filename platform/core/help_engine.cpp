// The help engine: which topic of the program's help text a request shows (by context
// number, by keyword, or the index), the page and title it shows with, and what the help
// window's links, buttons and keys do. The driver shows the page (core/help_driver.h).

#include "platform/core/help_driver.h"
#include "platform/help.h"
#include "platform/help_testing.h"
#include "platform/messages.h"
#include "platform/resource_tables.h"
#include "platform/text.h"

#include <cstring>
#include <string>

namespace {

HelpDriver driver;
int shownTopic = -1; // the topic that the window shows; -1 while it is closed
bool unavailable = false;

// The help text that the program handed to the platform.
const HelpTopic* Topics() {
    return ProgramResources().helpTopics;
}
int TopicCount() {
    return ProgramResources().helpTopics == nullptr ? 0 : ProgramResources().helpTopicCount;
}

// The program has one help file, which its facts name.
bool KnownHelpFile(const char* name) {
    const char* file = ProgramResources().facts.helpFile;
    return name != nullptr && file[0] != '\0' && lstrcmpi(name, file) == 0;
}

int TopicOfContext(uintptr_t context) {
    for (int i = 0; i < TopicCount(); ++i) {
        if (Topics()[i].context != 0 && uintptr_t(Topics()[i].context) == context)
            return i;
    }
    return kHelpIndexTopic;
}

// A keyword matches one of the topic's ';'-separated keywords whole, without regard to
// case.
bool HasKeyword(const HelpTopic& topic, const char* keyword) {
    const char* start = topic.keywords;
    while (*start != '\0') {
        const char* end = std::strchr(start, ';');
        const size_t length = end != nullptr ? size_t(end - start) : std::strlen(start);
        const std::string one(start, length);
        if (lstrcmpi(one.c_str(), keyword) == 0)
            return true;
        if (end == nullptr)
            break;
        start = end + 1;
    }
    return false;
}

int TopicOfKeyword(const char* keyword) {
    if (keyword == nullptr)
        return kHelpIndexTopic;
    for (int i = 0; i < TopicCount(); ++i) {
        if (HasKeyword(Topics()[i], keyword))
            return i;
    }
    return kHelpIndexTopic;
}

// The topic that a link names, matched exactly; -1 for none.
int TopicOfName(const char* name) {
    for (int i = 0; name != nullptr && i < TopicCount(); ++i) {
        if (std::strcmp(name, Topics()[i].name) == 0)
            return i;
    }
    return -1;
}

std::string HtmlEscaped(const std::string& text) {
    std::string escaped;
    for (const char c : text) {
        switch (c) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

// The topic's page: its title as a heading, its body, and but on the contents page
// itself a link back to the contents. The contents page is titled as the help window
// already is; the other topics add their own title to the window's.
HelpPage PageOf(int topic) {
    const HelpTopic& t = Topics()[topic];
    const std::string title = AnsiToUtf8(t.title);
    HelpPage page;
    page.html = "<h2>" + HtmlEscaped(title) + "</h2>" + AnsiToUtf8(t.body);
    if (topic != kHelpIndexTopic)
        page.html +=
            std::string("<p><a href=\"#") + Topics()[kHelpIndexTopic].name + "\">Contents</a></p>";
    page.title = topic == kHelpIndexTopic
                     ? title
                     : AnsiToUtf8(ProgramResources().facts.helpTitle) + " - " + title;
    return page;
}

bool ShowTopic(int topic, HWND asking) {
    if (driver.show == nullptr || !driver.show(asking, PageOf(topic)))
        return false;
    shownTopic = topic;
    return true;
}

void CloseWindow() {
    if (driver.hide != nullptr)
        driver.hide();
    shownTopic = -1;
}

} // namespace

void InstallHelpDriver(const HelpDriver& replacement) {
    driver = replacement;
}

BOOL WinHelp(HWND window, const char* helpFile, UINT command, uintptr_t data) {
    if (command == HELP_QUIT) {
        CloseWindow();
        return 1;
    }
    // Without a help text there is no topic to show, as with a help file it does not know.
    if (unavailable || !KnownHelpFile(helpFile) || TopicCount() == 0)
        return 0;
    int topic = kHelpIndexTopic;
    switch (command) {
    case HELP_CONTEXT:
        topic = TopicOfContext(data);
        break;
    case HELP_KEY:
        topic = TopicOfKeyword(reinterpret_cast<const char*>(data));
        break;
    case HELP_INDEX:
        topic = kHelpIndexTopic;
        break;
    default:
        return 0;
    }
    return ShowTopic(topic, window) ? 1 : 0;
}

void HelpLinkFollowed(const char* name) {
    const int topic = TopicOfName(name);
    if (shownTopic >= 0 && topic >= 0)
        ShowTopic(topic, nullptr);
}

void HelpContentsAsked() {
    if (shownTopic >= 0)
        ShowTopic(kHelpIndexTopic, nullptr);
}

void HelpCloseAsked() {
    CloseWindow();
}

bool HelpKeyPressed(WPARAM virtualKey) {
    if (shownTopic < 0 || virtualKey != VK_ESCAPE)
        return false;
    CloseWindow();
    return true;
}

namespace HelpTesting {

int ShownTopic() {
    return shownTopic;
}

void SetUnavailable(bool on) {
    unavailable = on;
}

void Close() {
    CloseWindow();
}

} // namespace HelpTesting
