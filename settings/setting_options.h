// The command-line options of the settings: each sets one setting for the run over what
// the profile holds.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// ReadAllSettings reads the profile as always, then puts the options' values in place of
// the fields, through the same rules as the profile's entries (16-bit integers, bands in
// whole hundredths). The profile itself is not written for them; only the pattern that
// the randomizer draws is, when the saver ends, with "Randomized" as the profile holds it.
enum class OptionTaken { NotAnOption, Taken, Refused };

// Looks at words[*i]: "-NAME VALUE" for a number, "-NAME" or "-no-NAME" for a flag, with
// one dash or two, the name without regard to case. Taken: the value is kept for the run
// and *i is on the option's last word. Refused, with the one line of *error: the value is
// missing, is not a number of the option's kind (a whole number, or a decimal one with an
// optional exponent), or lies outside the option's range.
OptionTaken TakeSettingOption(const std::vector<std::string>& words, size_t* i, std::string* error);
// Drops the options taken so far.
void ForgetSettingOptions();

// The table's options, in the profile's reading order.
struct SettingOption {
    std::string name; // without the dash
    std::string key;  // the profile key read
    bool flag = false;
    bool wholeNumber = false;
    double low = 0, high = 0;
};
std::vector<SettingOption> SettingOptions();
// The field of SaverSettings that the option named (without its dash) sets, as a double;
// NaN for a name that is no option's.
double SettingOptionField(const std::string& name);
