// The settings' entries in the saver's own profile section: their keys, defaults and
// text forms, read and written entry by entry, or a dialog's group of them at once.
// Nothing is cached.
#pragma once

#include "platform/types.h"
#include "shared/settings.h"
// The command-line options, which ReadAllSettings applies.
#include "settings/setting_options.h"

#include <cstdint>
#include <string>

// Reads every setting into SaverSettings, in the profile table's order.
void ReadAllSettings();

// Writes the pattern settings, and "Version" as "0".
void WritePatternSettings();

// Writes one setting of SaverSettings: its entry under its key, in its form.
BOOL WriteSetting(int16_t SaverSettingsRecord::*field);
BOOL WriteSetting(double SaverSettingsRecord::*field);

// One entry in the integer form: the 16-bit value as an unsigned number, so -1 is
// "65535".
BOOL WriteInteger(const char* key, int16_t value);

// One band in the hundredths form: the low 16 bits of the whole hundredths of the
// band's (slightly raised) magnitude, with its sign.
BOOL WriteHundredths(const char* key, double band);

// One entry in the real form, the text of FormatReal.
BOOL WriteReal(const char* key, double value);

// One entry in the real form: its text (at most 28 bytes) by the decimal grammar, or
// `defaultValue` when the entry is absent or empty.
double ReadReal(const char* key, double defaultValue);

// A group of entries written as one replacement of the profile, so that a dialog's OK
// saves all of its settings or none. Between BeginSettingsGroup and EndSettingsGroup the
// writes above are collected (and answer 1); EndSettingsGroup writes them at once and
// answers 1, or 0 when the profile is left as it was, with the reason in *reason. A group
// begun inside another joins it, and its end writes nothing.
void BeginSettingsGroup();
BOOL EndSettingsGroup(std::string* reason);

// Why the profile cannot be read though it exists (no right to read it, a folder in its
// place), or the empty text when it can be, or is absent.
std::string SettingsReadProblem();
// The profile's path, for messages.
std::string SettingsFilePath();
