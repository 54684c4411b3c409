#include "platform/core/display_driver.h"

#include <gtest/gtest.h>

namespace {

// The desktop's outputs as a compositor lays them out, and what each shows of a window
// that covers the desktop: the window's surface pixel at the output's top-left corner.
TEST(OutputParts, EachOutputShowsItsOwnPartOfTheCoveringWindow) {
    struct Case {
        const char* layout;
        PixelRect window;
        std::vector<PixelRect> outputs;
        std::vector<OutputPart> parts;
    };
    const Case cases[] = {
        {"one output", {0, 0, 1920, 1080}, {{0, 0, 1920, 1080}}, {{{0, 0, 1920, 1080}, 0, 0}}},
        {"a smaller second output to the right",
         {0, 0, 3200, 1080},
         {{0, 0, 1920, 1080}, {1920, 0, 1280, 720}},
         {{{0, 0, 1920, 1080}, 0, 0}, {{1920, 0, 1280, 720}, 1920, 0}}},
        {"the primary output right of and below another",
         {-1280, -200, 3200, 1280},
         {{0, 0, 1920, 1080}, {-1280, -200, 1280, 720}},
         {{{0, 0, 1920, 1080}, 1280, 200}, {{-1280, -200, 1280, 720}, 0, 0}}},
        {"mirrored outputs show the same part",
         {0, 0, 800, 600},
         {{0, 0, 800, 600}, {0, 0, 800, 600}},
         {{{0, 0, 800, 600}, 0, 0}, {{0, 0, 800, 600}, 0, 0}}},
        {"an output of no size shows nothing",
         {0, 0, 800, 600},
         {{0, 0, 800, 600}, {800, 0, 0, 600}, {800, 0, 640, -1}},
         {{{0, 0, 800, 600}, 0, 0}}},
        // The desktop grew: the new output lies beside the window until it follows, and
        // shows pixels beyond the surface, which are black.
        {"an output beside the window",
         {0, 0, 800, 600},
         {{0, 0, 800, 600}, {800, 0, 1024, 768}},
         {{{0, 0, 800, 600}, 0, 0}, {{800, 0, 1024, 768}, 800, 0}}},
        {"no output", {0, 0, 640, 480}, {}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OutputParts(c.window, c.outputs), c.parts) << c.layout;
    }
}

} // namespace
