// Puts the process-wide engine records, the generator and the emulated display back to
// how a fresh process starts, and gives a surface window of a chosen size.
#pragma once

#include "palette/palette.h"
#include "platform/display_testing.h"
#include "shared/random.h"
#include "shared/settings.h"
#include "shared/shell_state.h"

#include <gtest/gtest.h>

inline void ResetEngineState() {
    SaverSettings = SaverSettingsRecord{};
    PatternState = PatternStateRecord{};
    PaletteState = PaletteStateRecord{};
    ColorWalk = ColorWalkRecord{};
    SeedRandom(1);
    DisplayTesting::Reset();
}

class EngineTest : public ::testing::Test {
  protected:
    void SetUp() override { ResetEngineState(); }
    void TearDown() override {
        ReleasePalette();
        if (SaverWindow)
            DisplayTesting::DestroySurfaceWindow(SaverWindow);
        SaverWindow = nullptr;
    }
    // The saver window of the given size, its geometry from the current tile counts.
    void OpenWindow(int width, int height) {
        SaverWindow = DisplayTesting::CreateSurfaceWindow(width, height);
        RECT client;
        GetClientRect(SaverWindow, &client);
        DeriveTileGeometry(client);
    }
    const EmulatedSurface& Surface() const { return *DisplayTesting::Surface(SaverWindow); }
};
