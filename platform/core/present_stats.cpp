#include "platform/core/display_driver.h"

#include <cstdlib>
#include <cstring>

bool PresentStatsWanted() {
    // The static keeps the first answer, so later changes to the environment have no effect.
    static const bool wanted = [] {
        const char* text = std::getenv("PLIMORA_PRESENT_STATS");
        return text != nullptr && std::strcmp(text, "1") == 0;
    }();
    return wanted;
}

std::string PresentStatsLine(const char* presenter, const PresentCounts& counts) {
    return std::string("present: ") + presenter + ", " + std::to_string(counts.frames) +
           " frames, " + std::to_string(counts.bytes) + " bytes\n";
}
