// The settings that a fresh process starts with, field by field, and the check that a
// record holds them: what the record's initialisers give, what an empty profile reads
// as, and what the randomizer leaves when it is off.
#pragma once

#include "shared/settings.h"

#include <gtest/gtest.h>

#include <cstdint>

struct InitialWholeSetting {
    const char* name;
    int16_t SaverSettingsRecord::*field;
    int16_t value;
};

struct InitialRealSetting {
    const char* name;
    double SaverSettingsRecord::*field;
    double value;
};

inline constexpr InitialWholeSetting InitialWholeSettings[] = {
    {"XReps", &SaverSettingsRecord::XReps, 8},
    {"YReps", &SaverSettingsRecord::YReps, 6},
    {"ReflectionMode", &SaverSettingsRecord::ReflectionMode, 1},
    {"NumBreaks", &SaverSettingsRecord::NumBreaks, 3},
    {"SplitInOut", &SaverSettingsRecord::SplitInOut, 1},
    {"SplitLeftRight", &SaverSettingsRecord::SplitLeftRight, 0},
    {"Perspective", &SaverSettingsRecord::Perspective, 0},
    {"Randomized", &SaverSettingsRecord::Randomized, 0},
    {"Version", &SaverSettingsRecord::Version, 0},
    {"RedMin", &SaverSettingsRecord::RedMin, 0},
    {"GreenMin", &SaverSettingsRecord::GreenMin, 0},
    {"BlueMin", &SaverSettingsRecord::BlueMin, 0},
    {"RedMax", &SaverSettingsRecord::RedMax, 255},
    {"GreenMax", &SaverSettingsRecord::GreenMax, 255},
    {"BlueMax", &SaverSettingsRecord::BlueMax, 255},
    {"SpeedInterval", &SaverSettingsRecord::SpeedInterval, 20},
    {"SpeedGroupSize", &SaverSettingsRecord::SpeedGroupSize, 12},
};

inline constexpr InitialRealSetting InitialRealSettings[] = {
    {"Swirliness", &SaverSettingsRecord::Swirliness, 9.0},
    {"NumSwirls", &SaverSettingsRecord::NumSwirls, 3.0},
    {"RedBands", &SaverSettingsRecord::RedBands, 1.0},
    {"GreenBands", &SaverSettingsRecord::GreenBands, 1.0},
    {"BlueBands", &SaverSettingsRecord::BlueBands, 2.0},
};

inline void ExpectInitialSettings(const SaverSettingsRecord& s) {
    for (const InitialWholeSetting& row : InitialWholeSettings)
        EXPECT_EQ(s.*row.field, row.value) << row.name;
    for (const InitialRealSetting& row : InitialRealSettings)
        EXPECT_EQ(s.*row.field, row.value) << row.name;
}
