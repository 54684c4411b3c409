/*
 * Checks that rotating a reserved palette moves its colours by one place and hands each step to
 * the display. The fixture builds a palette record in its own byte buffer, realises it on a window
 * and points the global PaletteState at it; RotatePalette then works on that state. The tests read
 * the order back from the record and compare record, palette object and displayed colours.
 */
#include "palette/palette.h"
#include "platform/core/emulated_display.h"

#include "tests/support/engine_state.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// A reserved palette of n entries whose red byte names the entry: A = 1, B = 2, ...,
// realised on a surface window, with PaletteState pointing at it.
class Cycling : public EngineTest {
  protected:
    void Make(int n) {
        OpenWindow(8, 8);
        // Room for the 4-byte header and n entries of 4 bytes, with 4 bytes over that stay zero: n
        // = 4 gives 24 bytes, 20 of them used. PaletteState points into this buffer, so it must
        // not be resized while the palette is in use.
        bytes.assign(size_t(4 * (n + 2)), 0);
        auto* record = reinterpret_cast<LOGPALETTE*>(bytes.data());
        record->palVersion = 0x0300;
        record->palNumEntries = WORD(n);
        for (int k = 0; k < n; ++k)
            record->palPalEntry[k] =
                PALETTEENTRY{BYTE(k + 1), BYTE(2 * k), BYTE(255 - k), PC_RESERVED};
        PaletteState.ColorCount = int16_t(n);
        PaletteState.PaletteRecord = record;
        PaletteState.PaletteHandle = CreatePalette(record);
        HDC dc = GetDC(SaverWindow);
        SelectPalette(dc, PaletteState.PaletteHandle, 0);
        RealizePalette(dc);
        ReleaseDC(SaverWindow, dc);
    }
    // Also called by the tests themselves between cases, each time followed by SetUp. The handle
    // is deleted before the state that holds it is reset.
    void TearDown() override {
        DeleteObject(PaletteState.PaletteHandle);
        PaletteState = PaletteStateRecord{};
        EngineTest::TearDown();
    }
    // The red bytes in order.
    std::vector<int> Order() const {
        std::vector<int> order;
        for (int k = 0; k < PaletteState.ColorCount; ++k)
            order.push_back(PaletteState.PaletteRecord->palPalEntry[k].peRed);
        return order;
    }
    // The display shows exactly the record's entries.
    void ExpectHandedOver() const {
        std::vector<PALETTEENTRY> shown =
            DisplayTesting::PaletteEntries(PaletteState.PaletteHandle);
        ASSERT_EQ(shown.size(), size_t(PaletteState.ColorCount));
        // Four bytes an entry, so the flags are compared as well as the colours.
        EXPECT_EQ(
            std::memcmp(shown.data(), PaletteState.PaletteRecord->palPalEntry, shown.size() * 4),
            0);
        const auto& colours = DisplayTesting::Colours();
        for (size_t k = 0; k < shown.size(); ++k)
            ASSERT_EQ(colours[k].r, shown[k].peRed) << k;
    }

    std::vector<uint8_t> bytes;
};

TEST_F(Cycling, OneStepEachWay) {
    struct Case {
        std::vector<int16_t> directions;
        std::vector<int> order;
    } cases[] = {
        {{2}, {2, 3, 4, 1}},    // B C D A
        {{1}, {4, 1, 2, 3}},    // D A B C
        {{2, 1}, {1, 2, 3, 4}}, // restored
        {{1, 2}, {1, 2, 3, 4}},       {{2, 2, 2, 2}, {1, 2, 3, 4}},
        {{1, 1, 1, 1}, {1, 2, 3, 4}}, {{0}, {1, 2, 3, 4}}, // not a direction: nothing moves
        {{3}, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        Make(4);
        for (int16_t direction : c.directions)
            RotatePalette(direction);
        EXPECT_EQ(Order(), c.order) << c.directions.size() << " steps from " << c.directions[0];
        ExpectHandedOver();
    }
}

TEST_F(Cycling, NStepsRestoreAndEveryStepIsOneHandOver) {
    // The colour counts that BuildPalette arrives at for displays of 32, 64 and 256 colours.
    for (int n : {31, 63, 236}) {
        for (int16_t direction : {1, 2}) {
            TearDown();
            SetUp();
            Make(n);
            const std::vector<uint8_t> start = bytes;
            for (int k = 0; k < n; ++k) {
                uint64_t colours = EmulatedDisplay::ColourGeneration();
                RotatePalette(direction);
                // One step must raise the counter by exactly one: a hand-over entry by entry would
                // raise it further, and none at all would leave it.
                ASSERT_EQ(EmulatedDisplay::ColourGeneration(), colours + 1);
                if (k == 0) {
                    // Index i now shows what i + 1 showed (direction 2), or i - 1 (direction 1).
                    int moved = direction == 2 ? 2 : n;
                    EXPECT_EQ(Order()[0], moved);
                }
                // All red bytes differ, so fewer than n steps cannot restore the start. Without
                // this check a rotation that moved nothing would pass the comparison after the
                // loop.
                if (k < n - 1) {
                    ASSERT_NE(bytes, start);
                }
            }
            EXPECT_EQ(bytes, start) << n << " entries, direction " << direction;
            ExpectHandedOver();
        }
    }
}

TEST_F(Cycling, AnySequenceKeepsTheColoursAndTheFlags) {
    Make(31);
    // A fixed seed keeps the 500 directions the same in every run.
    SeedRandom(7);
    for (int k = 0; k < 500; ++k)
        RotatePalette(int16_t(1 + (NextRandom() & 1)));
    std::vector<int> order = Order();
    std::vector<int> sorted = order;
    // Sorted, the reds must be 1 to 31 again: no colour lost and none doubled.
    std::sort(sorted.begin(), sorted.end());
    for (int k = 0; k < 31; ++k)
        EXPECT_EQ(sorted[size_t(k)], k + 1);
    // Still a rotation of the start: each entry's neighbour is the next colour.
    for (int k = 0; k < 31; ++k) {
        const PALETTEENTRY& e = PaletteState.PaletteRecord->palPalEntry[k];
        EXPECT_EQ(e.peFlags, PC_RESERVED);
        // Both wraps count from 31 back to the start: after red 5 comes 6, after red 31 comes 1,
        // and the entry after the last is the first.
        EXPECT_EQ(order[size_t((k + 1) % 31)], order[size_t(k)] % 31 + 1);
        // Green and blue must have travelled with their red: red 5 was made at k = 4, with green 8
        // and blue 251. With 31 entries green ends at 60, so the byte does not wrap.
        EXPECT_EQ(e.peGreen, 2 * (e.peRed - 1));
        EXPECT_EQ(e.peBlue, 256 - e.peRed);
    }
    ExpectHandedOver();
}

} // namespace
