// A drawing step runs hundreds of times a second: it must not allocate. The global
// allocator is replaced here to count every allocation while steps run.
#include "pattern/renderer.h"

#include "tests/support/engine_state.h"

#include <cstdlib>
#include <new>

namespace {
long allocations = 0;
}

// malloc may answer null for a size of 0, which operator new must not, so at least one byte is
// asked for.
void* operator new(std::size_t size) {
    ++allocations;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
// Forwards to the single form, which does the counting, so an array counts once.
void* operator new[](std::size_t size) {
    return operator new(size);
}
// This form reports failure by null instead of throwing.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    ++allocations;
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return operator new(size, tag);
}
// Memory now comes from malloc, so each form of delete has to be replaced as well and hand it to
// free.
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

class StepAllocation : public EngineTest {};

TEST_F(StepAllocation, DrawingStepsAllocateNothing) {
    struct Case {
        int16_t xReps, yReps, mode;
    } cases[] = {{8, 6, 1}, {3, 1, 0}, {2, 2, 2}};
    for (const Case& c : cases) {
        // The fixture has already been set up when the body starts, so each case first takes that
        // state down; the last one is left to the framework.
        TearDown();
        SetUp();
        SaverSettings.XReps = c.xReps;
        SaverSettings.YReps = c.yReps;
        SaverSettings.ReflectionMode = c.mode;
        OpenWindow(320, 200);
        BuildPalette(SaverWindow);
        HDC dc = GetDC(SaverWindow);
        SelectPalette(dc, PaletteState.PaletteHandle, 0);
        RealizePalette(dc);
        // Taken after the window, palette and device context exist, because their set-up may
        // allocate.
        const long before = allocations;
        // Through the whole tile, its marker, and on after completion.
        int steps = 0;
        // Both conditions must fail to end the loop: the tile is scanned to its last row and at
        // least 20000 steps have run. The cap of 200000 ends a scan that never gets there.
        while (PatternState.ScanY < PatternState.TileHeight || steps < 20000) {
            DrawPatternStep(dc);
            if (++steps > 200000)
                break;
        }
        EXPECT_EQ(allocations, before) << c.xReps << "/" << c.yReps << " mode " << c.mode;
        ReleaseDC(SaverWindow, dc);
    }
}

} // namespace
