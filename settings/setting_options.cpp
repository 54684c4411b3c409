#include "settings/setting_options.h"

#include "platform/text.h"
#include "settings/format_real.h"
#include "settings/setting_rows.h"
#include "shared/settings.h"

#include <cctype>
#include <cmath>
#include <string>
#include <vector>

namespace {

using R = SaverSettingsRecord;

// An option taken from the command line: its row and its value, kept as a double that
// the row's profile form then turns into the field.
struct TakenOption {
    const SettingRow* row;
    double value;
};

std::vector<TakenOption>& TakenOptions() {
    static std::vector<TakenOption> taken;
    return taken;
}

// What the profile holds for Randomize, while an option sets it for the run.
int16_t randomizedInProfile = 0;
bool randomizedTaken = false;

} // namespace

// The value goes through the same rules as the profile's own entry: an integer is kept
// in 16 bits, a band in whole hundredths.
void ApplySettingOptions() {
    randomizedTaken = false;
    for (const TakenOption& option : TakenOptions()) {
        const SettingRow& row = *option.row;
        // The profile's value, from before the first option that sets Randomize: a later
        // one finds the field already set by an option.
        if (row.integer == &R::Randomized && !randomizedTaken) {
            randomizedInProfile = SaverSettings.Randomized;
            randomizedTaken = true;
        }
        if (row.form == EntryForm::Integer)
            SaverSettings.*row.integer = int16_t(option.value);
        else if (row.form == EntryForm::Hundredths)
            SaverSettings.*row.real = BandOfHundredths(Hundredths(option.value));
        else
            SaverSettings.*row.real = option.value;
    }
}

// Randomize set by an option holds for the run only: the pattern that the randomizer drew
// is written when the saver ends, and "Randomized" keeps what the profile holds. Every
// other pattern field that an option sets has been drawn anew by then: the pattern is
// written only when Randomize is on, and the randomizer draws all the others.
int16_t RandomizedAsStored() {
    return randomizedTaken ? randomizedInProfile : SaverSettings.Randomized;
}

namespace {

// The option's name without its one or two dashes, or null when the word has none.
const char* OptionName(const std::string& word) {
    if (word.size() < 2 || word[0] != '-')
        return nullptr;
    return word.c_str() + (word[1] == '-' ? 2 : 1);
}

// The whole text is a number: an optional sign, digits with an optional point (a whole
// number has none) and, for a real, an optional exponent.
bool IsNumber(const std::string& text, bool whole) {
    size_t i = 0;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        ++i;
    size_t digits = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
        ++digits;
    if (!whole && i < text.size() && text[i] == '.') {
        for (++i; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
            ++digits;
    }
    if (digits == 0)
        return false;
    if (!whole && i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '-' || text[i] == '+'))
            ++i;
        size_t exponent = 0;
        for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
            ++exponent;
        if (exponent == 0)
            return false;
    }
    return i == text.size();
}

std::string NumberText(double value) {
    char text[RealTextSize];
    FormatReal(value, text);
    // FormatReal leaves out a leading zero (".5"); the messages read better with it.
    std::string shown = text;
    if (shown.empty() || shown[0] == '.')
        shown.insert(0, "0");
    else if (shown[0] == '-' && shown.size() > 1 && shown[1] == '.')
        shown.insert(1, "0");
    return shown;
}

std::string WhatItTakes(const SettingRow& row) {
    return std::string(row.form == EntryForm::Integer ? "a whole number" : "a number") + " from " +
           NumberText(row.low) + " to " + NumberText(row.high);
}

} // namespace

OptionTaken TakeSettingOption(const std::vector<std::string>& words, size_t* i,
                              std::string* error) {
    const char* name = OptionName(words[*i]);
    if (name == nullptr)
        return OptionTaken::NotAnOption;
    for (const SettingRow& row : SettingRows) {
        if (row.optionKind == OptionKind::Flag) {
            const std::string cleared = std::string("no-") + row.option;
            if (lstrcmpi(name, row.option) == 0 || lstrcmpi(name, cleared.c_str()) == 0) {
                TakenOptions().push_back({&row, lstrcmpi(name, row.option) == 0 ? 1.0 : 0.0});
                return OptionTaken::Taken;
            }
            continue;
        }
        if (row.optionKind != OptionKind::Number || lstrcmpi(name, row.option) != 0)
            continue;
        const std::string& word = words[*i];
        if (*i + 1 == words.size()) {
            *error = word + " needs " + WhatItTakes(row);
            return OptionTaken::Refused;
        }
        const std::string& text = words[++*i];
        const bool whole = row.form == EntryForm::Integer;
        const double value = IsNumber(text, whole) ? DecimalToReal(text.c_str(), text.size()) : 0;
        if (!IsNumber(text, whole) || !(value >= row.low && value <= row.high)) {
            *error = word + " needs " + WhatItTakes(row) + ", not \"" + text + "\"";
            return OptionTaken::Refused;
        }
        TakenOptions().push_back({&row, value});
        return OptionTaken::Taken;
    }
    return OptionTaken::NotAnOption;
}

void ForgetSettingOptions() {
    TakenOptions().clear();
    randomizedTaken = false;
}

std::vector<SettingOption> SettingOptions() {
    std::vector<SettingOption> options;
    for (const SettingRow& row : SettingRows) {
        if (row.optionKind == OptionKind::None)
            continue;
        SettingOption option;
        option.name = row.option;
        option.key = row.key;
        option.flag = row.optionKind == OptionKind::Flag;
        option.wholeNumber = row.form == EntryForm::Integer;
        option.low = row.low;
        option.high = row.high;
        options.push_back(option);
    }
    return options;
}

double SettingOptionField(const std::string& name) {
    for (const SettingRow& row : SettingRows) {
        if (row.option != nullptr && name == row.option)
            return row.integer != nullptr ? double(SaverSettings.*row.integer)
                                          : SaverSettings.*row.real;
    }
    return std::nan("");
}
