/*
 * Works out the least a display with its own colour table must be sent: entries whose colours
 * differ from the stored copy, and runs of rows with a newer generation.
 */
#include "platform/core/display_driver.h"

int TakeChangedColours(StoredColours& stored, const std::array<Rgb, 256>& wanted,
                       std::array<uint8_t, 256>* entries) {
    int count = 0;
    for (size_t entry = 0; entry < wanted.size(); ++entry) {
        const Rgb& held = stored.colours[entry];
        const Rgb& colour = wanted[entry];
        if (!stored.known || held.r != colour.r || held.g != colour.g || held.b != colour.b)
            (*entries)[size_t(count++)] = uint8_t(entry);
    }
    // The copy is updated before the caller sends anything, so these entries are not reported
    // twice.
    stored.colours = wanted;
    stored.known = true;
    return count;
}

void ChangedRowRuns(const EmulatedSurface& surface, uint64_t generation, bool all,
                    std::vector<RowRun>* runs) {
    runs->clear();
    const int height = surface.Height();
    if (surface.Width() <= 0)
        return;
    for (int y = 0; y < height;) {
        if (!all && surface.RowGeneration(y) <= generation) {
            ++y;
            continue;
        }
        int end = y + 1;
        while (end < height && (all || surface.RowGeneration(end) > generation))
            ++end;
        // Rows 2, 3 and 5 changed give {2, 4} and {5, 6}.
        runs->push_back(RowRun{y, end});
        y = end;
    }
}
