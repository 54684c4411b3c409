#include "platform/core/display_driver.h"

std::vector<OutputPart> OutputParts(const PixelRect& window,
                                    const std::vector<PixelRect>& outputs) {
    std::vector<OutputPart> parts;
    for (const PixelRect& output : outputs) {
        if (output.Empty()) {
            continue;
        }
        // Output x 1920 with window x 100 gives 1820; an output starting left of the window gives
        // a negative source.
        parts.push_back(OutputPart{output, output.x - window.x, output.y - window.y});
    }
    return parts;
}
