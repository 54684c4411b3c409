#include "settings/profile_store.h"
#include "shell/program_texts.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The help's setting lines after its "Setting options" heading: the option's form and what
// follows it, joined when the text stands on a line of its own.
struct HelpOption {
    std::string form;
    std::string text;
};

std::vector<HelpOption> SettingLinesOfHelp() {
    std::istringstream help(ProgramHelp());
    std::vector<HelpOption> options;
    std::string line;
    bool inSettings = false;
    while (std::getline(help, line)) {
        if (line.rfind("Setting options", 0) == 0) {
            inSettings = true;
            continue;
        }
        if (!inSettings)
            continue;
        if (line.empty())
            break;
        if (line.rfind("  -", 0) == 0) {
            const size_t end = line.find("  ", 2);
            options.push_back({line.substr(2, end == std::string::npos ? end : end - 2),
                               end == std::string::npos ? "" : line.substr(end)});
        } else if (!options.empty()) {
            options.back().text += line;
        }
    }
    return options;
}

// Whether the option word with this value is taken as a setting for the run.
OptionTaken Take(const std::string& word, const std::string& value) {
    std::vector<std::string> words{word};
    if (!value.empty())
        words.push_back(value);
    size_t i = 0;
    std::string error;
    const OptionTaken taken = TakeSettingOption(words, &i, &error);
    ForgetSettingOptions();
    return taken;
}

std::string Text(double value) {
    std::ostringstream text;
    text << value;
    return text.str();
}

// Every option of the settings' table has its line in the help, in the table's order, with
// what it sets and, for a number, the range that the option takes: its ends are taken and
// what lies just beyond them is refused.
TEST(ProgramHelp, ListsEverySettingOptionWithTheRangeItTakes) {
    const std::vector<SettingOption> table = SettingOptions();
    const std::vector<HelpOption> lines = SettingLinesOfHelp();
    ASSERT_EQ(lines.size(), table.size());
    for (size_t k = 0; k < table.size(); ++k) {
        const SettingOption& option = table[k];
        const HelpOption& line = lines[k];
        SCOPED_TRACE(option.name);
        EXPECT_FALSE(SettingOptionAbout(option.name).empty());
        if (option.flag) {
            EXPECT_EQ(line.form, "-[no-]" + option.name);
            EXPECT_EQ(Take("-" + option.name, ""), OptionTaken::Taken);
            EXPECT_EQ(Take("--no-" + option.name, ""), OptionTaken::Taken);
            continue;
        }
        EXPECT_EQ(line.form, "-" + option.name + (option.wholeNumber ? " N" : " R"));
        const std::string range = Text(option.low) + " to " + Text(option.high);
        ASSERT_NE(line.text.find(range), std::string::npos) << line.text;
        const double step = option.wholeNumber ? 1 : 0.01;
        EXPECT_EQ(Take("-" + option.name, Text(option.low)), OptionTaken::Taken);
        EXPECT_EQ(Take("-" + option.name, Text(option.high)), OptionTaken::Taken);
        EXPECT_EQ(Take("-" + option.name, Text(option.low - step)), OptionTaken::Refused);
        EXPECT_EQ(Take("-" + option.name, Text(option.high + step)), OptionTaken::Refused);
    }
    // A text for a name that no option has is no help to anyone.
    EXPECT_TRUE(SettingOptionAbout("fps").empty());
    EXPECT_TRUE(SettingOptionAbout("no-randomize").empty());
}

// The command lines of the help name every module word, and the manual page, in lines
// that fit a terminal of 80 columns.
TEST(ProgramHelp, NamesTheModuleWordsAndTheManualPage) {
    const std::string help = ProgramHelp();
    EXPECT_EQ(help.rfind("usage: quenva ", 0), 0u);
    for (const char* word : {"\n  -root ", "\n  -window-id ID ", "\n  -window ", "\n  -fps ",
                             "\n  --help, -h ", "\n  --version ", "See quenva(6).\n"})
        EXPECT_NE(help.find(word), std::string::npos) << word;
    std::istringstream lines(help);
    std::string line;
    while (std::getline(lines, line))
        EXPECT_LE(line.size(), 80u) << line;
}

} // namespace
