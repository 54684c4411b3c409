#include "settings/profile_store.h"

#include "platform/profile.h"
#include "platform/text.h"
#include "settings/format_real.h"
#include "shared/settings.h"
#include "shared/shell_state.h"

#include <cmath>
#include <cstdio>

namespace {

enum class EntryForm { Integer, Hundredths, Real };

// What an absent entry reads as: the record's initial value (its member initialiser), or
// the field's value at the moment of the read.
enum class EntryDefault { Initial, Current };

struct SettingRow {
    const char* key;
    EntryForm form;
    int16_t SaverSettingsRecord::*integer;
    double SaverSettingsRecord::*real;
    EntryDefault absent; // for the rows that are read
};

using R = SaverSettingsRecord;
constexpr EntryDefault Initial = EntryDefault::Initial;
constexpr EntryDefault Current = EntryDefault::Current;

// The record as it starts: the defaults of the entries read with their initial value.
const SaverSettingsRecord InitialSettings{};

// The entries in the order in which they are read. The palette bounds are read under
// keys that differ only in case from those they are written under: the profile matches
// keys without regard to case.
const SettingRow SettingRows[] = {
    {"SpeedGroupSize", EntryForm::Integer, &R::SpeedGroupSize, nullptr, Initial},
    {"SpeedInterval", EntryForm::Integer, &R::SpeedInterval, nullptr, Initial},
    {"redMin", EntryForm::Integer, &R::RedMin, nullptr, Initial},
    {"redMax", EntryForm::Integer, &R::RedMax, nullptr, Initial},
    {"greenMin", EntryForm::Integer, &R::GreenMin, nullptr, Initial},
    {"greenMax", EntryForm::Integer, &R::GreenMax, nullptr, Initial},
    {"blueMin", EntryForm::Integer, &R::BlueMin, nullptr, Initial},
    {"blueMax", EntryForm::Integer, &R::BlueMax, nullptr, Initial},
    {"RedBands", EntryForm::Hundredths, nullptr, &R::RedBands, Current},
    {"GreenBands", EntryForm::Hundredths, nullptr, &R::GreenBands, Current},
    {"BlueBands", EntryForm::Hundredths, nullptr, &R::BlueBands, Current},
    {"ReflectionMode", EntryForm::Integer, &R::ReflectionMode, nullptr, Current},
    {"XReps", EntryForm::Integer, &R::XReps, nullptr, Current},
    {"YReps", EntryForm::Integer, &R::YReps, nullptr, Current},
    {"Swirliness", EntryForm::Real, nullptr, &R::Swirliness, Current},
    {"NumSwirls", EntryForm::Real, nullptr, &R::NumSwirls, Current},
    {"NumBreaks", EntryForm::Integer, &R::NumBreaks, nullptr, Current},
    {"SplitLeftRight", EntryForm::Integer, &R::SplitLeftRight, nullptr, Current},
    {"SplitInOut", EntryForm::Integer, &R::SplitInOut, nullptr, Current},
    {"Perspective", EntryForm::Integer, &R::Perspective, nullptr, Current},
    {"Randomized", EntryForm::Integer, &R::Randomized, nullptr, Current},
};

// The pattern entries in the order in which they are written; "Version" has no field
// that counts: it is always written as 0.
const SettingRow PatternRows[] = {
    {"XReps", EntryForm::Integer, &R::XReps, nullptr, Current},
    {"YReps", EntryForm::Integer, &R::YReps, nullptr, Current},
    {"ReflectionMode", EntryForm::Integer, &R::ReflectionMode, nullptr, Current},
    {"Version", EntryForm::Integer, nullptr, nullptr, Current},
    {"Swirliness", EntryForm::Real, nullptr, &R::Swirliness, Current},
    {"NumSwirls", EntryForm::Real, nullptr, &R::NumSwirls, Current},
    {"Randomized", EntryForm::Integer, &R::Randomized, nullptr, Current},
    {"NumBreaks", EntryForm::Integer, &R::NumBreaks, nullptr, Current},
    {"SplitInOut", EntryForm::Integer, &R::SplitInOut, nullptr, Current},
    {"SplitLeftRight", EntryForm::Integer, &R::SplitLeftRight, nullptr, Current},
    {"Perspective", EntryForm::Integer, &R::Perspective, nullptr, Current},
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

} // namespace

void ReadAllSettings() {
    for (const SettingRow& row : SettingRows) {
        switch (row.form) {
        case EntryForm::Integer: {
            int16_t& field = SaverSettings.*row.integer;
            field =
                ReadInteger(row.key, row.absent == Initial ? InitialSettings.*row.integer : field);
            break;
        }
        case EntryForm::Hundredths: {
            double& band = SaverSettings.*row.real;
            band = BandOfHundredths(GetPrivateProfileInt(SectionName, row.key, Hundredths(band),
                                                         ShellStrings.ProfileFile));
            break;
        }
        case EntryForm::Real: {
            double& field = SaverSettings.*row.real;
            field = ReadReal(row.key, field);
            break;
        }
        }
    }
}

void WritePatternSettings() {
    for (const SettingRow& row : PatternRows) {
        if (row.form == EntryForm::Real)
            WriteReal(row.key, SaverSettings.*row.real);
        else
            WriteInteger(row.key, row.integer != nullptr ? SaverSettings.*row.integer : 0);
    }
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
