/*
 * Keeps one off-screen screen, onto which a window's surface is presented by the processor or the
 * graphics processor and from which its pixels can be read back. Open chooses the presenter and
 * has to precede Present, which fails without it; Screen returns the last frame and Close drops
 * everything. Time comes from the caller, so the per-second counts follow the caller's clock.
 */
#include "platform/screen_testing.h"

#include "platform/core/display_driver.h"
#include "platform/display_testing.h"
#include "platform/qt/gl_presenter.h"
#include "platform/qt/host_window.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

constexpr int64_t kMsPerSecond = 1000;

struct OffscreenScreen {
    PresenterKind kind = PresenterKind::Cpu;
    std::unique_ptr<OffscreenGl> gl;
    SurfacePresenter cpu;
    std::vector<uint32_t> frame; // the cpu presenter's converted frame
    int width = 0, height = 0;
    PresentCounts counts;
    int64_t second = 0; // the clock's second being counted
};

std::unique_ptr<OffscreenScreen> screen;

// The stats line of every second of the show's clock that ended before `nowMs`.
void SayEndedSeconds(int64_t nowMs) {
    if (!PresentStatsWanted())
        return;
    // From second 0, a time of 2500 says two lines (seconds 0 and 1) and stops in second 2; a
    // second without frames says zero counts.
    while (nowMs >= (screen->second + 1) * kMsPerSecond) {
        std::fputs(PresentStatsLine(PresenterName(screen->kind), screen->counts).c_str(), stderr);
        screen->counts = PresentCounts{};
        ++screen->second;
    }
}

} // namespace

namespace ScreenTesting {

bool Open(const char* presenter, std::string* why) {
    // Opening again replaces the earlier screen, its size and its counts; the kind starts as Cpu.
    screen = std::make_unique<OffscreenScreen>();
    const bool wantGpu = presenter != nullptr && std::strcmp(presenter, "gpu") == 0;
    const bool wantCpu = presenter != nullptr && std::strcmp(presenter, "cpu") == 0;
    if (wantCpu ||
        (presenter == nullptr && PresenterSettingOfEnvironment() == PresenterSetting::Cpu))
        return true;
    std::string reason;
    screen->gl = OffscreenGl::Open(&reason);
    // A presenter asked for by name has no fallback: without OpenGL the opening fails with the
    // reason.
    if (wantGpu) {
        if (!screen->gl) {
            *why = reason;
            return false;
        }
        screen->kind = PresenterKind::Gpu;
        return true;
    }
    std::string note;
    // Without "cpu" or "gpu" by name, the environment's setting decides, together with whether
    // OpenGL opened and whether it runs in software.
    screen->kind = ChoosePresenter(PresenterSettingOfEnvironment(), screen->gl != nullptr,
                                   screen->gl && screen->gl->Software(), &note);
    if (!note.empty())
        std::fprintf(stderr, "%s (%s)\n", note.c_str(), reason.c_str());
    if (screen->kind == PresenterKind::Cpu)
        screen->gl.reset();
    return true;
}

const char* PresenterName() {
    return screen ? ::PresenterName(screen->kind) : "cpu";
}

bool Present(HWND window, int64_t nowMs, std::string* why) {
    const EmulatedSurface* surface = DisplayTesting::Surface(window);
    if (!screen || surface == nullptr) {
        *why = "no window to present";
        return false;
    }
    // Called before the frame is counted, so a frame at 1000 ms belongs to second 1, and before
    // the stale test, so an unchanged surface still ends its seconds.
    SayEndedSeconds(nowMs);
    if (!screen->cpu.Stale(*surface))
        return true; // the screen shows the surface as it is
    uint64_t bytes = 0;
    if (screen->kind == PresenterKind::Gpu) {
        if (!screen->gl->Present(*surface, why))
            return false;
        bytes = screen->gl->BytesSent();
        // The cpu presenter keeps track of what was shown for both kinds. A failed graphics frame
        // returns before this mark, so the next call tries it again.
        screen->cpu.MarkPresented(*surface);
    } else {
        screen->frame.resize(size_t(surface->Width()) * size_t(surface->Height()));
        screen->cpu.ConvertInto(*surface, screen->frame.data(), size_t(surface->Width()));
        // Counts the whole frame at four bytes a pixel: 640 by 480 gives 1,228,800.
        bytes = uint64_t(screen->frame.size()) * sizeof(uint32_t);
    }
    screen->width = surface->Width();
    screen->height = surface->Height();
    ++screen->counts.frames;
    screen->counts.bytes += bytes;
    return true;
}

std::vector<uint8_t> Screen(int* width, int* height) {
    *width = screen ? screen->width : 0;
    *height = screen ? screen->height : 0;
    if (!screen)
        return {};
    // The graphics kind never fills `frame`, so its pixels are read back from its own screen.
    if (screen->kind == PresenterKind::Gpu)
        return screen->gl->Screen();
    std::vector<uint8_t> rgb(screen->frame.size() * 3);
    for (size_t i = 0; i < screen->frame.size(); ++i) {
        const uint32_t pixel = screen->frame[i]; // 0xFFRRGGBB
        // The cast keeps the low byte: 0xFF102030 shifted by 16 is 0xFF10, which gives red 0x10,
        // then green 0x20 and blue 0x30.
        rgb[i * 3] = uint8_t(pixel >> 16);
        rgb[i * 3 + 1] = uint8_t(pixel >> 8);
        rgb[i * 3 + 2] = uint8_t(pixel);
    }
    return rgb;
}

void Close() {
    // From here on Screen gives no pixels and a size of 0 by 0, until Open is called again.
    screen.reset();
}

} // namespace ScreenTesting
