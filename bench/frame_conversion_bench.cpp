// links: plimora_platform_core
//
// Showing a frame: the codes of a framebuffer converted through the colour table into
// 32-bit pixels, beside a plain copy of a 32-bit frame of the same size, which is what
// the conversion is measured against (it should cost at most 1.5 times the copy). Each
// path of the conversion is run explicitly, so that one machine measures them all.
//
// Beside them run two AVX2 loops that processors without byte permutes could take, kept
// here so that the choice can be measured again on such processors: gathers from the
// table, eight pixels each, and byte shuffles over sixteen sub-tables of sixteen colours.
// Where they are no faster than the plain loop, the plain loop stays the path.
//
// The *Cold runs convert a ring of frames several times larger than the last-level cache,
// one after the other, as the running saver's frames are; the streaming candidate writes
// its pixels with non-temporal stores, which bypass the cache. Measured on a Zen 3 server
// (32 MB L3), the streaming stores were slower than the plain loop, cold and warm (4K
// cold: 6.8 ms against 6.0 ms a frame), so the conversion keeps ordinary stores.

#include "platform/core/frame_conversion.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define PLIMORA_HAVE_AVX2_CANDIDATES 1
#endif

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

    bool PixelsRight() const {
        for (size_t i = 0; i < codes.size(); ++i) {
            if (pixels[i] != table[codes[i]]) {
                return false;
            }
        }
        return true;
    }
};

void Report(benchmark::State& state, size_t pixels) {
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(pixels) * 4);
    state.counters["Mpixel/s"] = benchmark::Counter(
        double(state.iterations()) * double(pixels) / 1e6, benchmark::Counter::kIsRate);
}

// Runs convert(frame) over the frame once to check its pixels, then measures it.
template <typename Convert>
void Measure(benchmark::State& state, Convert convert) {
    Frame frame(int(state.range(0)), int(state.range(1)));
    convert(frame);
    if (!frame.PixelsRight()) {
        state.SkipWithError("wrong pixels");
        return;
    }
    for (auto _ : state) {
        convert(frame);
        benchmark::DoNotOptimize(frame.pixels.data());
        benchmark::ClobberMemory();
    }
    Report(state, frame.codes.size());
}

// The same conversion over a ring of frames that together are several times larger than
// the last-level cache, each iteration the next one: in the running saver the codes come
// from memory and the pixels go to memory (the display server reads them from there).
constexpr size_t RingBytes = size_t(256) << 20;

// `check`: whether the pixels must be the table's (not for the plain copy).
template <typename Convert>
void MeasureCold(benchmark::State& state, Convert convert, bool check = true) {
    const int width = int(state.range(0)), height = int(state.range(1));
    const size_t frameBytes = size_t(width) * size_t(height) * 5;
    std::vector<Frame> ring;
    for (size_t bytes = 0; bytes < RingBytes || ring.size() < 2; bytes += frameBytes) {
        ring.emplace_back(width, height);
    }
    for (Frame& frame : ring) {
        convert(frame);
        if (check && !frame.PixelsRight()) {
            state.SkipWithError("wrong pixels");
            return;
        }
    }
    size_t next = 0;
    for (auto _ : state) {
        convert(ring[next]);
        benchmark::DoNotOptimize(ring[next].pixels.data());
        benchmark::ClobberMemory();
        next = (next + 1) % ring.size();
    }
    Report(state, ring[0].codes.size());
    state.counters["frames in ring"] = double(ring.size());
}

void BM_ConvertCodes(benchmark::State& state) {
    Measure(state, [](Frame& f) {
        ConvertCodesToPixels(f.codes.data(), f.codes.size(), f.table, f.pixels.data());
    });
}

void BM_ConvertCodesCold(benchmark::State& state) {
    MeasureCold(state, [](Frame& f) {
        ConvertCodesToPixels(f.codes.data(), f.codes.size(), f.table, f.pixels.data());
    });
}

void MeasurePath(benchmark::State& state, ConversionPath path) {
    if (!ConversionPathRuns(path)) {
        state.SkipWithError("the processor lacks this path");
        return;
    }
    Measure(state, [path](Frame& f) {
        ConvertCodesToPixelsBy(path, f.codes.data(), f.codes.size(), f.table, f.pixels.data());
    });
}

void BM_ConvertCodesPlain(benchmark::State& state) {
    MeasurePath(state, ConversionPath::Plain);
}
void BM_ConvertCodesVbmi(benchmark::State& state) {
    MeasurePath(state, ConversionPath::Vbmi);
}

#ifdef PLIMORA_HAVE_AVX2_CANDIDATES

__attribute__((target("avx2"))) void ConvertAvx2Gather(const uint8_t* codes, size_t count,
                                                       const uint32_t* t, uint32_t* pixels) {
    const int* table = reinterpret_cast<const int*>(t);
    size_t i = 0;
    for (; i + 32 <= count; i += 32) {
        __m256i got[4];
        for (int k = 0; k < 4; ++k) {
            __m256i index = _mm256_cvtepu8_epi32(
                _mm_loadl_epi64(reinterpret_cast<const __m128i*>(codes + i + 8 * k)));
            got[k] = _mm256_i32gather_epi32(table, index, 4);
        }
        for (int k = 0; k < 4; ++k) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(pixels + i + 8 * k), got[k]);
        }
    }
    for (; i < count; ++i) {
        pixels[i] = t[codes[i]];
    }
}

// Blue, green and red planes of 16 sub-tables, each in both 128-bit lanes. Sub-table k
// answers only the codes 16k .. 16k + 15: (code ^ 16k) + 0x70, saturated, keeps bit 7
// clear (so the shuffle looks up the low four bits) only where the high four bits are k.
__attribute__((target("avx2"))) void ConvertAvx2Shuffle(const uint8_t* codes, size_t count,
                                                        const uint32_t* t, uint32_t* pixels) {
    alignas(32) uint8_t planes[16][3][32];
    for (int i = 0; i < 256; ++i) {
        for (int p = 0; p < 3; ++p) {
            planes[i >> 4][p][i & 15] = planes[i >> 4][p][16 + (i & 15)] = uint8_t(t[i] >> (8 * p));
        }
    }
    const __m256i bias = _mm256_set1_epi8(0x70);
    const __m256i opaque = _mm256_set1_epi8(char(0xFF));
    size_t i = 0;
    for (; i + 32 <= count; i += 32) {
        __m256i code = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(codes + i));
        __m256i blue = _mm256_setzero_si256();
        __m256i green = blue;
        __m256i red = blue;
        for (int k = 0; k < 16; ++k) {
            __m256i index =
                _mm256_adds_epu8(_mm256_xor_si256(code, _mm256_set1_epi8(char(k << 4))), bias);
            const __m256i* plane = reinterpret_cast<const __m256i*>(planes[k]);
            blue = _mm256_or_si256(blue, _mm256_shuffle_epi8(_mm256_load_si256(plane), index));
            green =
                _mm256_or_si256(green, _mm256_shuffle_epi8(_mm256_load_si256(plane + 1), index));
            red = _mm256_or_si256(red, _mm256_shuffle_epi8(_mm256_load_si256(plane + 2), index));
        }
        __m256i bgLow = _mm256_unpacklo_epi8(blue, green);
        __m256i bgHigh = _mm256_unpackhi_epi8(blue, green);
        __m256i raLow = _mm256_unpacklo_epi8(red, opaque);
        __m256i raHigh = _mm256_unpackhi_epi8(red, opaque);
        // Within each lane: a = pixels 0-3, b = 4-7, c = 8-11, d = 12-15 (lane 1: +16).
        __m256i a = _mm256_unpacklo_epi16(bgLow, raLow);
        __m256i b = _mm256_unpackhi_epi16(bgLow, raLow);
        __m256i c = _mm256_unpacklo_epi16(bgHigh, raHigh);
        __m256i d = _mm256_unpackhi_epi16(bgHigh, raHigh);
        __m256i* out = reinterpret_cast<__m256i*>(pixels + i);
        _mm256_storeu_si256(out + 0, _mm256_permute2x128_si256(a, b, 0x20));
        _mm256_storeu_si256(out + 1, _mm256_permute2x128_si256(c, d, 0x20));
        _mm256_storeu_si256(out + 2, _mm256_permute2x128_si256(a, b, 0x31));
        _mm256_storeu_si256(out + 3, _mm256_permute2x128_si256(c, d, 0x31));
    }
    for (; i < count; ++i) {
        pixels[i] = t[codes[i]];
    }
}

void MeasureAvx2(benchmark::State& state,
                 void (*convert)(const uint8_t*, size_t, const uint32_t*, uint32_t*)) {
    if (!__builtin_cpu_supports("avx2")) {
        state.SkipWithError("the processor lacks AVX2");
        return;
    }
    Measure(state, [convert](Frame& f) {
        convert(f.codes.data(), f.codes.size(), f.table.data(), f.pixels.data());
    });
}

void BM_CandidateAvx2Gather(benchmark::State& state) {
    MeasureAvx2(state, ConvertAvx2Gather);
}
void BM_CandidateAvx2Shuffle(benchmark::State& state) {
    MeasureAvx2(state, ConvertAvx2Shuffle);
}

#endif

#ifdef PLIMORA_HAVE_AVX2_CANDIDATES
// The plain loop with non-temporal stores, which bypass the cache: a frame larger than
// the cache would only evict what is there. Candidates for cold frames.
void ConvertStreaming(const uint8_t* codes, size_t count, const uint32_t* t, uint32_t* pixels) {
    size_t i = 0;
    for (; i < count && (reinterpret_cast<uintptr_t>(pixels + i) & 15) != 0; ++i) {
        pixels[i] = t[codes[i]];
    }
    for (; i + 8 <= count; i += 8) {
        uint64_t eight;
        std::memcpy(&eight, codes + i, sizeof eight);
        __m128i low = _mm_setr_epi32(int(t[eight & 0xFF]), int(t[(eight >> 8) & 0xFF]),
                                     int(t[(eight >> 16) & 0xFF]), int(t[(eight >> 24) & 0xFF]));
        __m128i high = _mm_setr_epi32(int(t[(eight >> 32) & 0xFF]), int(t[(eight >> 40) & 0xFF]),
                                      int(t[(eight >> 48) & 0xFF]), int(t[eight >> 56]));
        _mm_stream_si128(reinterpret_cast<__m128i*>(pixels + i), low);
        _mm_stream_si128(reinterpret_cast<__m128i*>(pixels + i + 4), high);
    }
    _mm_sfence();
    for (; i < count; ++i) {
        pixels[i] = t[codes[i]];
    }
}

void BM_CandidateStreaming(benchmark::State& state) {
    Measure(state, [](Frame& f) {
        ConvertStreaming(f.codes.data(), f.codes.size(), f.table.data(), f.pixels.data());
    });
}
void BM_CandidateStreamingCold(benchmark::State& state) {
    MeasureCold(state, [](Frame& f) {
        ConvertStreaming(f.codes.data(), f.codes.size(), f.table.data(), f.pixels.data());
    });
}
#endif

void BM_CopyFrame32Cold(benchmark::State& state) {
    MeasureCold(
        state, [](Frame& f) { std::memcpy(f.pixels.data(), f.source.data(), f.source.size() * 4); },
        false);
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

#define PLIMORA_FRAME_SIZES(bench)                                                                 \
    BENCHMARK(bench)->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMicrosecond)

PLIMORA_FRAME_SIZES(BM_ConvertCodes);
PLIMORA_FRAME_SIZES(BM_ConvertCodesCold);
PLIMORA_FRAME_SIZES(BM_ConvertCodesPlain);
PLIMORA_FRAME_SIZES(BM_ConvertCodesVbmi);
#ifdef PLIMORA_HAVE_AVX2_CANDIDATES
PLIMORA_FRAME_SIZES(BM_CandidateAvx2Gather);
PLIMORA_FRAME_SIZES(BM_CandidateAvx2Shuffle);
PLIMORA_FRAME_SIZES(BM_CandidateStreaming);
PLIMORA_FRAME_SIZES(BM_CandidateStreamingCold);
#endif
PLIMORA_FRAME_SIZES(BM_CopyFrame32);
PLIMORA_FRAME_SIZES(BM_CopyFrame32Cold);

} // namespace
