// The table of the settings' entries, shared by the store and the command-line options:
// each setting's keys, profile form, default and option. Internal to settings/.
#pragma once

#include "platform/types.h"
#include "shared/settings.h"

#include <cstdint>
#include <span>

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

// Every entry of the saver's section, in the order in which they are read.
extern const std::span<const SettingRow> SettingRows;

// A band in the hundredths form: the low 16 bits of the whole hundredths of its (slightly
// raised) magnitude, with its sign; defined for every double.
WORD Hundredths(double band);
// The band that a hundredths entry reads back as.
double BandOfHundredths(UINT hundredths);

// Between the store and the options: puts the options taken into SaverSettings, after
// the profile's values are read; and what "Randomized" is written as, which an option
// sets for the run only.
void ApplySettingOptions();
int16_t RandomizedAsStored();
