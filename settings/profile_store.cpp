#include "settings/profile_store.h"

#include "platform/profile.h"
#include "platform/text.h"
#include "settings/format_real.h"
#include "settings/setting_rows.h"
#include "shared/settings.h"
#include "shared/shell_state.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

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
const SettingRow SettingTable[] = {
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

} // namespace

const std::span<const SettingRow> SettingRows{SettingTable};

namespace {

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

} // namespace

// A band in whole hundredths, low 16 bits, with the band's sign. The form holds 0 to
// 655.35; anything else is kept modulo 65536. A band that is no number at all (infinite
// or NaN, which the palette dialog never gives) is stored as 0. So is one whose hundredths
// pass the largest double (from about 1.8e306 on): every double above 2^69 is a multiple
// of 2^16, and so is its number of hundredths, whose low 16 bits are then 0 anyway.
WORD Hundredths(double band) {
    if (!std::isfinite(band))
        return 0;
    const double whole = std::trunc(100.0 * (std::fabs(band) + Raise));
    if (!std::isfinite(whole))
        return 0;
    WORD low = WORD(uint32_t(std::fmod(whole, 65536.0)));
    return band < 0 ? WORD(0u - low) : low;
}

double BandOfHundredths(UINT hundredths) {
    return double(hundredths) * 0.01;
}

namespace {

int16_t ReadInteger(const char* key, int defaultValue) {
    return int16_t(
        GetPrivateProfileInt(SectionName, key, int16_t(defaultValue), ShellStrings.ProfileFile));
}

// The entries of the group being collected, and how deep the groups are nested.
struct PendingEntry {
    std::string key, text;
};
std::vector<PendingEntry> pendingEntries;
int groupDepth = 0;

BOOL WriteText(const char* key, const char* text) {
    if (groupDepth > 0) {
        pendingEntries.push_back({key, text});
        return 1;
    }
    const ProfileEntry entry{SectionName, key, text};
    return WritePrivateProfileEntries(&entry, 1, ShellStrings.ProfileFile, nullptr);
}

BOOL WriteWord(const char* key, WORD value) {
    char text[8];
    std::snprintf(text, sizeof text, "%u", unsigned(value));
    return WriteText(key, text);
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

// One group: a saver that ends while the disk is full keeps the old pattern whole.
void WritePatternSettings() {
    BeginSettingsGroup();
    for (const PatternField& field : PatternWriteOrder)
        WriteRow(field.integer != nullptr ? RowOf(field.integer) : RowOf(field.real));
    EndSettingsGroup(nullptr);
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

void BeginSettingsGroup() {
    if (groupDepth++ == 0)
        pendingEntries.clear();
}

BOOL EndSettingsGroup(std::string* reason) {
    if (groupDepth == 0 || --groupDepth > 0)
        return 1;
    std::vector<ProfileEntry> entries;
    entries.reserve(pendingEntries.size());
    for (const PendingEntry& entry : pendingEntries)
        entries.push_back({SectionName, entry.key.c_str(), entry.text.c_str()});
    const BOOL written = WritePrivateProfileEntries(entries.data(), int(entries.size()),
                                                    ShellStrings.ProfileFile, reason);
    pendingEntries.clear();
    return written;
}

std::string SettingsReadProblem() {
    return ProfileReadProblem(ShellStrings.ProfileFile);
}

std::string SettingsFilePath() {
    return ProfileFilePath(ShellStrings.ProfileFile);
}
