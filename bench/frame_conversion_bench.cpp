// links: plimora_platform_core
//
// Showing a frame: the codes of a framebuffer converted through the colour table into
// 32-bit pixels, beside a plain copy of a 32-bit frame of the same size, which is what
// the conversion is measured against (it should cost at most 1.5 times the copy). The
// plain loop, which processors without byte permutes run, is measured beside it.

#include "platform/core/frame_conversion.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

struct Frame {
    std::vector<uint8_t> codes;
    std::vector<uint32_t> source;
    std::vector<uint32_t> pixels;
    ColourTable table{};

    Frame(int width, int height)
        : codes(size_t(width) * size_t(height)), source(codes.size()), pixels(codes.size()) {
        for (size_t i = 0; i < codes.size(); ++i) {
            codes[i] = uint8_t((i * 2654435761u) >> 13); // codes of a busy picture
            source[i] = uint32_t(i);
        }
        for (size_t i = 0; i < 256; ++i) {
            table[i] = 0xFF000000u | uint32_t(i * 0x010305u);
        }
    }
};

void Report(benchmark::State& state, size_t pixels) {
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(pixels) * 4);
    state.counters["Mpixel/s"] = benchmark::Counter(
        double(state.iterations()) * double(pixels) / 1e6, benchmark::Counter::kIsRate);
}

void BM_ConvertCodes(benchmark::State& state) {
    Frame frame(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        ConvertCodesToPixels(frame.codes.data(), frame.codes.size(), frame.table,
                             frame.pixels.data());
        benchmark::DoNotOptimize(frame.pixels.data());
        benchmark::ClobberMemory();
    }
    Report(state, frame.codes.size());
}

void BM_ConvertCodesPlain(benchmark::State& state) {
    Frame frame(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        ConvertCodesToPixelsPlain(frame.codes.data(), frame.codes.size(), frame.table,
                                  frame.pixels.data());
        benchmark::DoNotOptimize(frame.pixels.data());
        benchmark::ClobberMemory();
    }
    Report(state, frame.codes.size());
}

void BM_CopyFrame32(benchmark::State& state) {
    Frame frame(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        std::memcpy(frame.pixels.data(), frame.source.data(), frame.source.size() * 4);
        benchmark::DoNotOptimize(frame.pixels.data());
        benchmark::ClobberMemory();
    }
    Report(state, frame.codes.size());
}

BENCHMARK(BM_ConvertCodes)->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ConvertCodesPlain)
    ->Args({1920, 1080})
    ->Args({3840, 2160})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CopyFrame32)->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMicrosecond);

} // namespace
