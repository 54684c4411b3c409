// links: plimora_system
// The engine's hot paths: one tile pixel of the colour function, one drawing step at
// the initial settings on a full-HD surface, one palette rotation of 236 entries.
#include "palette/palette.h"
#include "pattern/renderer.h"
#include "pattern/spiral.h"
#include "platform/display_testing.h"
#include "shared/settings.h"
#include "shared/shell_state.h"

#include <benchmark/benchmark.h>

namespace {

// The saver window of the given size with its reserved palette built and selected.
HDC OpenSaver(int width, int height) {
    SaverSettings = SaverSettingsRecord{};
    PatternState = PatternStateRecord{};
    PaletteState = PaletteStateRecord{};
    DisplayTesting::Reset();
    SaverWindow = DisplayTesting::CreateSurfaceWindow(width, height);
    RECT client;
    GetClientRect(SaverWindow, &client);
    DeriveTileGeometry(client);
    BuildPalette(SaverWindow);
    HDC dc = GetDC(SaverWindow);
    SelectPalette(dc, PaletteState.PaletteHandle, 0);
    RealizePalette(dc);
    return dc;
}

void CloseSaver(HDC dc) {
    ReleaseDC(SaverWindow, dc);
    ReleasePalette();
    DisplayTesting::DestroySurfaceWindow(SaverWindow);
    SaverWindow = nullptr;
}

void ComputeTilePixelPerPixel(benchmark::State& state) {
    HDC dc = OpenSaver(640, 480);
    SaverSettings.Perspective = int16_t(state.range(0));
    const SpiralConstants constants = PrepareSpiralConstants();
    int16_t x = 0, y = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ComputeTilePixel(x, y, constants));
        if (++x == PatternState.TileWidth) {
            x = 0;
            if (++y == PatternState.TileHeight)
                y = 0;
        }
    }
    state.SetItemsProcessed(state.iterations());
    CloseSaver(dc);
}
BENCHMARK(ComputeTilePixelPerPixel)->Arg(0)->Arg(1)->ArgName("perspective");

// Steps while the tile is being drawn: the scan starts over when it ends, so every
// measured step computes its full batch of 10 tile pixels into 48 copies.
void DrawPatternStepFullHd(benchmark::State& state) {
    HDC dc = OpenSaver(1920, 1080);
    for (auto _ : state) {
        benchmark::DoNotOptimize(DrawPatternStep(dc));
        if (PatternState.ScanY >= PatternState.TileHeight) {
            PatternState.ScanX = 0;
            PatternState.ScanY = 0;
        }
    }
    state.SetItemsProcessed(state.iterations());
    CloseSaver(dc);
}
BENCHMARK(DrawPatternStepFullHd);

void RotatePalette236(benchmark::State& state) {
    HDC dc = OpenSaver(64, 48);
    int16_t direction = 2;
    for (auto _ : state)
        RotatePalette(direction);
    state.SetItemsProcessed(state.iterations());
    CloseSaver(dc);
}
BENCHMARK(RotatePalette236);

} // namespace
