// The settings' command-line options: values taken or refused, held over the profile for
// the run while the profile stays as it was, Randomize's write, and the module
// description that lists the same options for XScreenSaver's settings program.
#include "platform/profile.h"
#include "settings/profile_store.h"
#include "shared/settings.h"
#include "shared/shell_state.h"
#include "shared/shell_strings.h"
#include "tests/settings/profile_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

class OptionTable : public ProfileStore {
  protected:
    void SetUp() override {
        ProfileStore::SetUp();
        ForgetSettingOptions();
    }
    void TearDown() override { ForgetSettingOptions(); }
    // Takes every option of the words; the first refusal's line, or "".
    static std::string Take(const std::vector<std::string>& words) {
        for (size_t i = 0; i < words.size(); ++i) {
            std::string error;
            const OptionTaken taken = TakeSettingOption(words, &i, &error);
            if (taken == OptionTaken::Refused)
                return error;
            if (taken == OptionTaken::NotAnOption)
                return "not an option: " + words[i];
        }
        return "";
    }
};

std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

TEST_F(OptionTable, GoodValuesSetTheirFieldThroughTheProfilesForms) {
    struct Case {
        const char* line;
        const char* option; // the field's option
        double field;
    } cases[] = {
        {"-x-reps 4", "x-reps", 4},
        {"--X-Reps 100", "x-reps", 100},
        {"-y-reps +1", "y-reps", 1},
        {"-reflection 0", "reflection", 0},
        {"-swirliness -2.5", "swirliness", -2.5},
        {"-swirliness 2.5e1", "swirliness", 25},
        {"-swirliness .5", "swirliness", 0.5},
        {"-spikes 1000", "spikes", 1000},
        {"-splits 0", "splits", 0},
        {"-red-max 0", "red-max", 0},
        {"-blue-min 255", "blue-min", 255},
        // A band is kept in whole hundredths, as the profile keeps it.
        {"-red-bands 1.239", "red-bands", 123 * 0.01},
        {"-green-bands 655.35", "green-bands", 65535 * 0.01},
        {"-cycles 1000", "cycles", 1000},
        {"-interval 5", "interval", 5},
        {"-randomize", "randomize", 1},
        {"-no-randomize", "randomize", 0},
        {"--no-split-in-out", "split-in-out", 0},
        {"-perspective", "perspective", 1},
        {"-x-reps 9 -x-reps 3", "x-reps", 3}, // the last one given holds
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ForgetSettingOptions();
        SaverSettings = SaverSettingsRecord{};
        EXPECT_EQ(Take(Words(c.line)), "");
        ReadAllSettings();
        EXPECT_EQ(SettingOptionField(c.option), c.field);
    }
}

TEST_F(OptionTable, BadValuesAreRefusedInOneLine) {
    struct Case {
        const char* line;
        const char* says;
    } cases[] = {
        {"-x-reps", "-x-reps needs a whole number from 1 to 100"},
        {"-x-reps abc", "-x-reps needs a whole number from 1 to 100, not \"abc\""},
        {"-x-reps 4x", "not \"4x\""},
        {"-x-reps 4.5", "not \"4.5\""},
        {"-x-reps 0", "not \"0\""},
        {"-x-reps -3", "not \"-3\""},
        {"-x-reps 101", "not \"101\""},
        {"-y-reps 99999999999999999999999", "-y-reps needs a whole number from 1 to 100"},
        {"-reflection 3", "-reflection needs a whole number from 0 to 2, not \"3\""},
        {"-swirliness nan", "-swirliness needs a number from -1000 to 1000, not \"nan\""},
        {"-swirliness inf", "not \"inf\""},
        {"-swirliness 1e", "not \"1e\""},
        {"-swirliness 1e400", "not \"1e400\""},
        {"-swirliness -", "not \"-\""},
        {"-red-bands 655.36", "-red-bands needs a number from 0 to 655.35, not \"655.36\""},
        {"-red-bands -1", "not \"-1\""},
        {"-red-min 256", "-red-min needs a whole number from 0 to 255, not \"256\""},
        {"-interval 4", "-interval needs a whole number from 5 to 1000, not \"4\""},
        {"-cycles 0", "-cycles needs a whole number from 1 to 1000, not \"0\""},
        {"-no-x-reps", "not an option: -no-x-reps"},
        {"-randomize 1", "not an option: 1"}, // a flag takes no value
        {"x-reps 4", "not an option: x-reps"},
        {"-", "not an option: -"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ForgetSettingOptions();
        const std::string said = Take(Words(c.line));
        EXPECT_NE(said.find(c.says), std::string::npos) << said;
        EXPECT_EQ(said.find('\n'), std::string::npos);
    }
}

// The profile is read as always and the options replace fields in memory only; the file
// keeps every byte.
TEST_F(OptionTable, OptionsHoldOverTheProfileWhichStaysAsItWas) {
    const std::string profile = "; mine\r\n[ScreenSaver.Tresk]\r\nXReps=3\r\nYReps=2\r\n"
                                "redMax=200\r\nRandomized=0\r\n\xe9t\xe9=1\r\n";
    HandWrite(profile);
    ASSERT_EQ(Take(Words("-x-reps 5 -red-max 0 -no-split-in-out")), "");
    ReadAllSettings();
    EXPECT_EQ(SaverSettings.XReps, 5);
    EXPECT_EQ(SaverSettings.YReps, 2); // the profile's, no option for it
    EXPECT_EQ(SaverSettings.RedMax, 0);
    EXPECT_EQ(SaverSettings.SplitInOut, 0);
    EXPECT_EQ(ReadBytes(ProfilePath()), profile);
    // Forgotten options give the profile's values again.
    ForgetSettingOptions();
    ReadAllSettings();
    EXPECT_EQ(SaverSettings.XReps, 3);
    EXPECT_EQ(SaverSettings.RedMax, 200);
}

// Randomize set by an option holds for the run: the pattern that the randomizer drew is
// written, and "Randomized" keeps what the profile holds.
TEST_F(OptionTable, RandomizeByOptionWritesTheDrawnPatternButNotItself) {
    // Given twice, the later option holds for the run and the profile's value still stays.
    for (const char* line : {"-randomize -x-reps 4", "-no-randomize -randomize -x-reps 4"})
        for (const char* stored : {"0", "1"}) {
            SCOPED_TRACE(std::string(line) + ", stored " + stored);
            HandWrite(std::string("[ScreenSaver.Tresk]\nRandomized=") + stored + "\n");
            ForgetSettingOptions();
            ASSERT_EQ(Take(Words(line)), "");
            ReadAllSettings();
            EXPECT_EQ(SaverSettings.Randomized, 1);
            SaverSettings.XReps = 7; // as the randomizer draws it
            WritePatternSettings();
            EXPECT_EQ(Entry("Randomized"), stored);
            EXPECT_EQ(Entry("XReps"), "7");
        }
    // Without the option the field is what is written, as always.
    ForgetSettingOptions();
    HandWrite("[ScreenSaver.Tresk]\nRandomized=1\n");
    ReadAllSettings();
    SaverSettings.Randomized = 0;
    WritePatternSettings();
    EXPECT_EQ(Entry("Randomized"), "0");
}

// ---- the module description ----

struct Widget {
    std::string element; // number, boolean or option
    std::map<std::string, std::string> attributes;
};

std::vector<Widget> DescriptionWidgets() {
    std::ifstream in(QUENVA_XML);
    std::stringstream text;
    text << in.rdbuf();
    const std::string xml = text.str();
    std::vector<Widget> widgets;
    const std::regex element(R"(<(number|boolean|option)\b([^>]*)/>)");
    const std::regex attribute(R"(([\w-]+)="([^"]*)\")");
    for (auto e = std::sregex_iterator(xml.begin(), xml.end(), element);
         e != std::sregex_iterator(); ++e) {
        Widget widget{(*e)[1], {}};
        const std::string body = (*e)[2];
        for (auto a = std::sregex_iterator(body.begin(), body.end(), attribute);
             a != std::sregex_iterator(); ++a)
            widget.attributes[(*a)[1]] = (*a)[2];
        widgets.push_back(widget);
    }
    return widgets;
}

// The words that the settings program puts on the command line for the widget at the
// value, and the option's name.
std::vector<std::string> ArgWords(const std::string& arg, const std::string& value) {
    std::string line = arg;
    if (const size_t percent = line.find('%'); percent != std::string::npos)
        line.replace(percent, 1, value);
    return Words(line);
}

// Every option that the description puts on the command line is one that quenva takes,
// setting its field to the widget's value, and a widget at its default (which adds
// nothing to the command line) stands at the setting's initial value; every option of
// the table is in the description.
TEST_F(OptionTable, DescriptionAndOptionTableAgree) {
    const std::vector<Widget> widgets = DescriptionWidgets();
    ASSERT_GT(widgets.size(), 20u);
    std::set<std::string> described;
    const SaverSettingsRecord initial;
    for (const Widget& widget : widgets) {
        auto get = [&](const char* name) {
            auto it = widget.attributes.find(name);
            return it == widget.attributes.end() ? std::string() : it->second;
        };
        struct Use {
            std::string arg, value;
            double field;
        };
        std::vector<Use> uses;
        if (widget.element == "number") {
            for (const char* value : {"low", "high", "default"})
                uses.push_back({get("arg"), get(value), std::stod(get(value))});
        } else {
            if (!get("arg-set").empty())
                uses.push_back({get("arg-set"), "", 1});
            if (!get("arg-unset").empty())
                uses.push_back({get("arg-unset"), "", 0});
        }
        for (const Use& use : uses) {
            const std::vector<std::string> words = ArgWords(use.arg, use.value);
            SCOPED_TRACE(use.arg + " " + use.value);
            ASSERT_FALSE(words.empty());
            if (words[0] == "-fps")
                continue; // a show option of quenva's, not a setting
            std::string name = words[0].substr(1);
            if (name.rfind("no-", 0) == 0)
                name = name.substr(3);
            described.insert(name);
            ForgetSettingOptions();
            ASSERT_EQ(Take(words), "");
            SaverSettings = initial;
            ReadAllSettings();
            // A select's option names its value in its words; the others in `field`.
            const double field = words.size() > 1 ? std::stod(words[1]) : use.field;
            EXPECT_NEAR(SettingOptionField(name), field, 1e-9);
        }
        // The default adds nothing: it must be what stands without an option.
        ForgetSettingOptions();
        SaverSettings = initial;
        ReadAllSettings();
        if (widget.element == "number") {
            const std::string name = ArgWords(get("arg"), "0")[0].substr(1);
            EXPECT_EQ(SettingOptionField(name), std::stod(get("default"))) << name;
        } else if (widget.element == "boolean" && get("arg-set") != "-fps") {
            const bool set = !get("arg-set").empty();
            std::string name = (set ? get("arg-set") : get("arg-unset")).substr(set ? 1 : 4);
            EXPECT_EQ(SettingOptionField(name), set ? 0 : 1) << name;
        } else if (widget.element == "option" && get("arg-set").empty()) {
            EXPECT_EQ(SaverSettings.ReflectionMode, initial.ReflectionMode);
        }
    }
    for (const SettingOption& option : SettingOptions())
        EXPECT_EQ(described.count(option.name), 1u) << option.name << " is not in the description";
}

} // namespace
