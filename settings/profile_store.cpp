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

// Marks a row whose default is the field's value at the moment of the read.
constexpr int CurrentValue = -1;

struct SettingRow {
    const char* key;
    EntryForm form;
    int16_t SaverSettingsRecord::*integer;
    double SaverSettingsRecord::*real;
    int fixedDefault; // or CurrentValue
};

using R = SaverSettingsRecord;

// The entries in the order in which they are read. The palette bounds are read under
// keys that differ only in case from those they are written under: the profile matches
// keys without regard to case.
const SettingRow SettingRows[] = {
    {"SpeedGroupSize", EntryForm::Integer, &R::SpeedGroupSize, nullptr, 12},
    {"SpeedInterval", EntryForm::Integer, &R::SpeedInterval, nullptr, 20},
    {"redMin", EntryForm::Integer, &R::RedMin, nullptr, 0},
    {"redMax", EntryForm::Integer, &R::RedMax, nullptr, 255},
    {"greenMin", EntryForm::Integer, &R::GreenMin, nullptr, 0},
    {"greenMax", EntryForm::Integer, &R::GreenMax, nullptr, 255},
    {"blueMin", EntryForm::Integer, &R::BlueMin, nullptr, 0},
    {"blueMax", EntryForm::Integer, &R::BlueMax, nullptr, 255},
    {"RedBands", EntryForm::Hundredths, nullptr, &R::RedBands, CurrentValue},
    {"GreenBands", EntryForm::Hundredths, nullptr, &R::GreenBands, CurrentValue},
    {"BlueBands", EntryForm::Hundredths, nullptr, &R::BlueBands, CurrentValue},
    {"ReflectionMode", EntryForm::Integer, &R::ReflectionMode, nullptr, CurrentValue},
    {"XReps", EntryForm::Integer, &R::XReps, nullptr, CurrentValue},
    {"YReps", EntryForm::Integer, &R::YReps, nullptr, CurrentValue},
    {"Swirliness", EntryForm::Real, nullptr, &R::Swirliness, CurrentValue},
    {"NumSwirls", EntryForm::Real, nullptr, &R::NumSwirls, CurrentValue},
    {"NumBreaks", EntryForm::Integer, &R::NumBreaks, nullptr, CurrentValue},
    {"SplitLeftRight", EntryForm::Integer, &R::SplitLeftRight, nullptr, CurrentValue},
    {"SplitInOut", EntryForm::Integer, &R::SplitInOut, nullptr, CurrentValue},
    {"Perspective", EntryForm::Integer, &R::Perspective, nullptr, CurrentValue},
    {"Randomized", EntryForm::Integer, &R::Randomized, nullptr, CurrentValue},
};

// The pattern entries in the order in which they are written; "Version" has no field
// that counts: it is always written as 0.
const SettingRow PatternRows[] = {
    {"XReps", EntryForm::Integer, &R::XReps, nullptr, 0},
    {"YReps", EntryForm::Integer, &R::YReps, nullptr, 0},
    {"ReflectionMode", EntryForm::Integer, &R::ReflectionMode, nullptr, 0},
    {"Version", EntryForm::Integer, nullptr, nullptr, 0},
    {"Swirliness", EntryForm::Real, nullptr, &R::Swirliness, 0},
    {"NumSwirls", EntryForm::Real, nullptr, &R::NumSwirls, 0},
    {"Randomized", EntryForm::Integer, &R::Randomized, nullptr, 0},
    {"NumBreaks", EntryForm::Integer, &R::NumBreaks, nullptr, 0},
    {"SplitInOut", EntryForm::Integer, &R::SplitInOut, nullptr, 0},
    {"SplitLeftRight", EntryForm::Integer, &R::SplitLeftRight, nullptr, 0},
    {"Perspective", EntryForm::Integer, &R::Perspective, nullptr, 0},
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
                ReadInteger(row.key, row.fixedDefault == CurrentValue ? field : row.fixedDefault);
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
