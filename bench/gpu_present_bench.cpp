// The processor's time of a frame presented by the graphics processor (offscreen, through
// EGL: on a machine without one, Mesa's software renderer, whose threads are counted)
// next to the processor's own conversion of the same frame, at 1920x1080 and 3840x2160:
// with the tile complete (the colours turned by one entry a frame, as palette cycling
// does) and while drawing (a few rows changed too).
// links: plimora_platform_qt plimora_platform_core

#include "platform/core/emulated_display.h"
#include "platform/core/frame_conversion.h"
#include "platform/qt/gl_presenter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

namespace {

// A surface of codes 1 .. 235 in diagonal bands, and the colours of a reserved palette.
EmulatedSurface BandedSurface(int width, int height) {
    EmulatedSurface surface(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            surface.SetCode(x, y, uint8_t(1 + (x + y) % 235));
    return surface;
}

std::array<Rgb, 236> Ramp() {
    std::array<Rgb, 236> colours{};
    for (size_t k = 0; k < colours.size(); ++k)
        colours[k] = Rgb{BYTE(k), BYTE(255 - k), BYTE(k * 7)};
    return colours;
}

// One palette step: every colour one entry on.
void TurnColours(std::array<Rgb, 236>* colours) {
    std::rotate(colours->begin(), colours->begin() + 1, colours->end());
    EmulatedDisplay::SetColours(0, int(colours->size()), colours->data());
}

// A drawing tick's worth of change: a pixel in each of `rows` rows.
void Draw(EmulatedSurface* surface, int rows, int frame) {
    for (int r = 0; r < rows; ++r)
        surface->SetCode((frame * 7 + r) % surface->Width(), (frame * rows + r) % surface->Height(),
                         uint8_t(1 + (frame + r) % 235));
}

void GpuPresent(benchmark::State& state) {
    std::string why;
    std::unique_ptr<OffscreenGl> gl = OffscreenGl::Open(&why);
    if (!gl) {
        state.SkipWithError(why.c_str());
        return;
    }
    EmulatedSurface surface = BandedSurface(int(state.range(0)), int(state.range(1)));
    const int rows = int(state.range(2));
    auto colours = Ramp();
    gl->Present(surface, &why);
    gl->Finish();
    int frame = 0;
    uint64_t bytes = 0;
    for (auto _ : state) {
        TurnColours(&colours);
        Draw(&surface, rows, frame++);
        gl->Present(surface, &why);
        gl->Finish();
        bytes += gl->BytesSent();
    }
    state.counters["bytes_per_frame"] = double(bytes) / double(state.iterations());
    state.SetLabel(gl->Renderer());
}

void CpuConvert(benchmark::State& state) {
    EmulatedSurface surface = BandedSurface(int(state.range(0)), int(state.range(1)));
    const int rows = int(state.range(2));
    auto colours = Ramp();
    ColourTable table{};
    std::vector<uint32_t> pixels(surface.Codes().size());
    int frame = 0;
    for (auto _ : state) {
        TurnColours(&colours);
        Draw(&surface, rows, frame++);
        BuildColourTable(EmulatedDisplay::Colours(), &table);
        ConvertCodesToPixels(surface.Codes().data(), pixels.size(), table, pixels.data());
        benchmark::DoNotOptimize(pixels.data());
    }
    state.counters["bytes_per_frame"] = double(pixels.size() * 4);
}

// Sizes, and the rows changed a frame: 0 with the tile complete, 12 while drawing.
void Sizes(benchmark::internal::Benchmark* b) {
    for (int rows : {0, 12}) {
        b->Args({1920, 1080, rows});
        b->Args({3840, 2160, rows});
    }
    b->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK(GpuPresent)->Apply(Sizes);
BENCHMARK(CpuConvert)->Apply(Sizes);

} // namespace
