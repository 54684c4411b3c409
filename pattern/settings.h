// The settings record: everything the user can tune, one process-wide record whose
// fields are named as their profile keys.
#pragma once

#include <cstdint>

struct SaverSettingsRecord {
    int16_t XReps = 8;
    int16_t YReps = 6;
    int16_t ReflectionMode = 1;
    double Swirliness = 9.0;
    double NumSwirls = 3.0;
    int16_t NumBreaks = 3;
    int16_t SplitInOut = 1;
    int16_t SplitLeftRight = 0;
    int16_t Perspective = 0;
    int16_t Randomized = 0;
    int16_t Version = 0;
    int16_t RedMin = 0, GreenMin = 0, BlueMin = 0;
    int16_t RedMax = 255, GreenMax = 255, BlueMax = 255;
    double RedBands = 1.0, GreenBands = 1.0, BlueBands = 2.0;
    int16_t SpeedInterval = 20;
    int16_t SpeedGroupSize = 12;
};

extern SaverSettingsRecord SaverSettings;
