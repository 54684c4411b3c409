// A display whose own colour table is the emulated palette (an 8-bit PseudoColor X
// visual, FrameForm::Codes): a frame sends the codes themselves, and only in the rows
// changed since they were last sent; the colours go as a store of the table's entries
// that changed since it last took them. Once the tile is complete a palette step sends
// no codes at all, only the rotated entries, whatever the screen's size. Internal to
// the platform layer.
#pragma once

#include "platform/core/emulated_display.h"

#include <array>
#include <cstdint>
#include <vector>

// What the display's table holds, as last stored.
struct StoredColours {
    std::array<Rgb, 256> colours{};
    bool known = false; // nothing stored yet: every entry is to be stored
};

// The entries whose colour in `wanted` is not the one that the table holds (every entry
// while it holds none of ours), in ascending order; the table is then taken to hold
// `wanted`. Returns how many were written to `entries`.
int TakeChangedColours(StoredColours& stored, const std::array<Rgb, 256>& wanted,
                       std::array<uint8_t, 256>* entries);

// A run of rows, `first` to `end` (exclusive).
struct RowRun {
    int first = 0, end = 0;
};

// The runs of the surface's rows changed after `generation` (every row when `all`), top
// first, adjacent rows joined, into `runs` (emptied first).
void ChangedRowRuns(const EmulatedSurface& surface, uint64_t generation, bool all,
                    std::vector<RowRun>* runs);
