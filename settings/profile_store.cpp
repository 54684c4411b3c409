#include "settings/profile_store.h"

#include "platform/profile.h"
#include "platform/text.h"
#include "settings/format_real.h"
#include "shared/settings.h"
#include "shared/shell_state.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

enum class EntryForm { Integer, Hundredths, Real };

// What a read takes when the profile has no entry: the record's default (the member
// initialiser of SaverSettingsRecord), or the field's value at the moment of the read.
// An entry that is never read is always written as its default.
enum class Absent { Default, Current, NeverRead };

// The command-line option of a setting: its name (taken with one dash or two), and the
// values it takes. A flag is set by "-NAME" and cleared by "-no-NAME".
enum class OptionKind { None, Number, Flag };

struct SettingRow {
    const char* key;     // read under this key
    const char* written; // and written under this one
    EntryForm form;
    int16_t SaverSettingsRecord::*integer;
    double SaverSettingsRecord::*real;
    Absent absent;
    const char* option = nullptr;
    OptionKind optionKind = OptionKind::None;
    double low = 0, high = 0; // the option's range, both included
};

constexpr OptionKind Number = OptionKind::Number, Flag = OptionKind::Flag;
constexpr Absent Default = Absent::Default, Current = Absent::Current;

using R = SaverSettingsRecord;

// The defaults of every entry: the record as it stands before any read.
constexpr SaverSettingsRecord Defaults{};

// Every entry of the saver's section, in the order in which they are read. The palette
// bounds are read under keys that differ only in case from those they are written under:
// the profile matches keys without regard to case. The last four columns are the
// setting's command-line option, its kind and its range: the ranges of the dialogs where
// they give one, the hundredths form's for the bands, and for the pattern what the saver
// draws sensibly.
// clang-format off
const SettingRow SettingRows[] = {
 // key               written            form                  integer field       real field      absent   option              kind    low    high
    {"SpeedGroupSize", "SpeedGroupSize", EntryForm::Integer,    &R::SpeedGroupSize, nullptr,        Default, "cycles",           Number, 1,     1000},
    {"SpeedInterval",  "SpeedInterval",  EntryForm::Integer,    &R::SpeedInterval,  nullptr,        Default, "interval",         Number, 5,     1000},
    {"redMin",         "RedMin",         EntryForm::Integer,    &R::RedMin,         nullptr,        Default, "red-min",          Number, 0,     255},
    {"redMax",         "RedMax",         EntryForm::Integer,    &R::RedMax,         nullptr,        Default, "red-max",          Number, 0,     255},
    {"greenMin",       "GreenMin",       EntryForm::Integer,    &R::GreenMin,       nullptr,        Default, "green-min",        Number, 0,     255},
    {"greenMax",       "GreenMax",       EntryForm::Integer,    &R::GreenMax,       nullptr,        Default, "green-max",        Number, 0,     255},
    {"blueMin",        "BlueMin",        EntryForm::Integer,    &R::BlueMin,        nullptr,        Default, "blue-min",         Number, 0,     255},
    {"blueMax",        "BlueMax",        EntryForm::Integer,    &R::BlueMax,        nullptr,        Default, "blue-max",         Number, 0,     255},
    {"RedBands",       "RedBands",       EntryForm::Hundredths, nullptr,            &R::RedBands,   Current, "red-bands",        Number, 0,     655.35},
    {"GreenBands",     "GreenBands",     EntryForm::Hundredths, nullptr,            &R::GreenBands, Current, "green-bands",      Number, 0,     655.35},
    {"BlueBands",      "BlueBands",      EntryForm::Hundredths, nullptr,            &R::BlueBands,  Current, "blue-bands",       Number, 0,     655.35},
    {"ReflectionMode", "ReflectionMode", EntryForm::Integer,    &R::ReflectionMode, nullptr,        Current, "reflection",       Number, 0,     2},
    {"XReps",          "XReps",          EntryForm::Integer,    &R::XReps,          nullptr,        Current, "x-reps",           Number, 1,     100},
    {"YReps",          "YReps",          EntryForm::Integer,    &R::YReps,          nullptr,        Current, "y-reps",           Number, 1,     100},
    {"Swirliness",     "Swirliness",     EntryForm::Real,       nullptr,            &R::Swirliness, Current, "swirliness",       Number, -1000, 1000},
    {"NumSwirls",      "NumSwirls",      EntryForm::Real,       nullptr,            &R::NumSwirls,  Current, "spikes",           Number, -1000, 1000},
    {"NumBreaks",      "NumBreaks",      EntryForm::Integer,    &R::NumBreaks,      nullptr,        Current, "splits",           Number, 0,     1000},
    {"SplitLeftRight", "SplitLeftRight", EntryForm::Integer,    &R::SplitLeftRight, nullptr,        Current, "split-left-right", Flag,   0,     1},
    {"SplitInOut",     "SplitInOut",     EntryForm::Integer,    &R::SplitInOut,     nullptr,        Current, "split-in-out",     Flag,   0,     1},
    {"Perspective",    "Perspective",    EntryForm::Integer,    &R::Perspective,    nullptr,        Current, "perspective",      Flag,   0,     1},
    {"Randomized",     "Randomized",     EntryForm::Integer,    &R::Randomized,     nullptr,        Current, "randomize",        Flag,   0,     1},
    // Written with the pattern, always as its default 0, and never read.
    {"Version",        "Version",        EntryForm::Integer,    &R::Version,        nullptr,        Absent::NeverRead},
};
// clang-format on

const SettingRow& RowOf(int16_t R::*field) {
    for (const SettingRow& row : SettingRows) {
        if (row.integer == field)
            return row;
    }
    std::abort(); // every integer field of the record has its row
}

const SettingRow& RowOf(double R::*field) {
    for (const SettingRow& row : SettingRows) {
        if (row.real == field)
            return row;
    }
    std::abort(); // every real field of the record has its row
}

// The pattern entries in the order in which they are written.
struct PatternField {
    int16_t R::*integer;
    double R::*real;
};
const PatternField PatternWriteOrder[] = {
    {&R::XReps, nullptr},          {&R::YReps, nullptr},       {&R::ReflectionMode, nullptr},
    {&R::Version, nullptr},        {nullptr, &R::Swirliness},  {nullptr, &R::NumSwirls},
    {&R::Randomized, nullptr},     {&R::NumBreaks, nullptr},   {&R::SplitInOut, nullptr},
    {&R::SplitLeftRight, nullptr}, {&R::Perspective, nullptr},
};

// The same raise as FormatReal's, so that a band shown as "1.15" is stored as 115.
constexpr double Raise = 4.656683928435187e-10;

// A band in whole hundredths, low 16 bits, with the band's sign. The form holds 0 to
// 655.35; anything else is kept modulo 65536. A band that is no number at all (infinite
// or NaN, which the palette dialog never gives) is stored as 0.
WORD Hundredths(double band) {
    if (!std::isfinite(band))
        return 0;
    double whole = std::trunc(100.0 * (std::fabs(band) + Raise));
    WORD low = WORD(uint32_t(std::fmod(whole, 65536.0)));
    return band < 0 ? WORD(0u - low) : low;
}

double BandOfHundredths(UINT hundredths) {
    return double(hundredths) * 0.01;
}

int16_t ReadInteger(const char* key, int defaultValue) {
    return int16_t(
        GetPrivateProfileInt(SectionName, key, int16_t(defaultValue), ShellStrings.ProfileFile));
}

BOOL WriteText(const char* key, const char* text) {
    return WritePrivateProfileString(SectionName, key, text, ShellStrings.ProfileFile);
}

BOOL WriteWord(const char* key, WORD value) {
    char text[8];
    std::snprintf(text, sizeof text, "%u", unsigned(value));
    return WriteText(key, text);
}

// ---- options: a setting for the run, over what the profile holds ----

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

void ReadAllSettings() {
    for (const SettingRow& row : SettingRows) {
        if (row.absent == Absent::NeverRead)
            continue;
        const bool fixed = row.absent == Absent::Default;
        switch (row.form) {
        case EntryForm::Integer: {
            int16_t& field = SaverSettings.*row.integer;
            field = ReadInteger(row.key, fixed ? Defaults.*row.integer : field);
            break;
        }
        case EntryForm::Hundredths: {
            double& band = SaverSettings.*row.real;
            band = BandOfHundredths(GetPrivateProfileInt(
                SectionName, row.key, Hundredths(fixed ? Defaults.*row.real : band),
                ShellStrings.ProfileFile));
            break;
        }
        case EntryForm::Real: {
            double& field = SaverSettings.*row.real;
            field = ReadReal(row.key, fixed ? Defaults.*row.real : field);
            break;
        }
        }
    }
    ApplySettingOptions();
}

namespace {

BOOL WriteRow(const SettingRow& row) {
    switch (row.form) {
    case EntryForm::Integer:
        return WriteInteger(row.written, row.absent == Absent::NeverRead ? Defaults.*row.integer
                                         : row.integer == &R::Randomized
                                             ? RandomizedAsStored()
                                             : SaverSettings.*row.integer);
    case EntryForm::Hundredths:
        return WriteHundredths(row.written, SaverSettings.*row.real);
    case EntryForm::Real:
        return WriteReal(row.written, SaverSettings.*row.real);
    }
    return 0;
}

} // namespace

void WritePatternSettings() {
    for (const PatternField& field : PatternWriteOrder)
        WriteRow(field.integer != nullptr ? RowOf(field.integer) : RowOf(field.real));
}

BOOL WriteSetting(int16_t SaverSettingsRecord::*field) {
    return WriteRow(RowOf(field));
}

BOOL WriteSetting(double SaverSettingsRecord::*field) {
    return WriteRow(RowOf(field));
}

BOOL WriteInteger(const char* key, int16_t value) {
    return WriteWord(key, WORD(value));
}

BOOL WriteHundredths(const char* key, double band) {
    return WriteWord(key, Hundredths(band));
}

BOOL WriteReal(const char* key, double value) {
    char text[RealTextSize];
    return WriteText(key, FormatReal(value, text));
}

double ReadReal(const char* key, double defaultValue) {
    // Room for 28 bytes: a longer entry is read from its first 28.
    char text[29];
    GetPrivateProfileString(SectionName, key, "", text, int(sizeof text), ShellStrings.ProfileFile);
    if (text[0] == '\0')
        return defaultValue;
    return DecimalToReal(text, size_t(lstrlen(text)));
}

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
