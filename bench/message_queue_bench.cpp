// links: plimora_platform_core
// The message queue's own cost: posted messages and keys with their characters taken,
// translated and dispatched as the program's loops do, with no windowing system.

#include "platform/clock_testing.h"
#include "platform/core/message_queue.h"
#include "platform/core/window_record.h"
#include "platform/core/window_system.h"
#include "platform/message_loop.h"
#include "platform/messages.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kBatch = 64;

LRESULT Taking(HWND, UINT message, WPARAM wParam, LPARAM) {
    benchmark::DoNotOptimize(wParam);
    return LRESULT(message);
}

HWND Window() {
    static HWND window = [] {
        UseVirtualClock(true);
        WindowRecord& record = NewWindowRecord();
        record.procedure = &Taking;
        return record.handle;
    }();
    return window;
}

// A batch of posted messages through the loop.
void PostedMessages(benchmark::State& state) {
    HWND window = Window();
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) {
            PostMessage(window, WM_USER, WPARAM(i), 0);
        }
        benchmark::DoNotOptimize(DeliverPostedMessages());
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(PostedMessages);

// Typing: a batch of key presses with one character each and their releases, each press
// translated into its character message, so three messages a key.
void TypedKeys(benchmark::State& state) {
    HWND window = Window();
    const std::string character = "q";
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) {
            PostInput(window, WM_KEYDOWN, 'Q', 0x00100001, character);
            PostInput(window, WM_KEYUP, 'Q', LPARAM(0xC0100001));
        }
        benchmark::DoNotOptimize(DeliverPostedMessages());
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(TypedKeys);

} // namespace
