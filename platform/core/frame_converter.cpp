/*
 * Turns a surface's codes into pixels through a cached colour table and remembers which surface
 * state was last presented. ConvertInto refreshes the table, converts the whole surface and
 * records its size and both generations, which Stale then compares. The table keeps a colour
 * generation of its own, so forgetting the last frame does not force a rebuild.
 */
#include "platform/core/display_driver.h"

#include "platform/core/frame_conversion.h"

bool FrameConverter::Stale(const EmulatedSurface& surface) const {
    return !presented_ || surface.Generation() != surfaceGeneration_ ||
           EmulatedDisplay::ColourGeneration() != colourGeneration_ || surface.Width() != width_ ||
           surface.Height() != height_;
}

void FrameConverter::UpdateTable() {
    const uint64_t colours = EmulatedDisplay::ColourGeneration();
    if (!haveTable_ || colours != tableColourGeneration_) {
        build_(EmulatedDisplay::Colours(), &table_);
        haveTable_ = true;
        tableColourGeneration_ = colours;
    }
}

void FrameConverter::ConvertArea(const EmulatedSurface& surface, size_t left, size_t top,
                                 size_t columns, size_t rows, uint32_t* pixels, size_t rowPixels,
                                 size_t atX, size_t atY) {
    const auto width = size_t(surface.Width());
    const uint8_t* codes = surface.Codes().data();
    // For an area inside the surface, full width means left is 0, so left drops out of the
    // offsets.
    if (columns == width && rowPixels == width && atX == 0) {
        // Rows without gaps on either side: one run, which the fastest look-up needs.
        ConvertCodesToPixels(codes + top * width, rows * width, table_,
                             pixels + (top - atY) * width);
    } else {
        // With rowPixels 100, atX 3 and atY 10, the code at x 5, y 12 lands at pixels[2 * 100 +
        // 2].
        for (size_t y = top; y < top + rows; ++y) {
            ConvertCodesToPixels(codes + y * width + left, columns, table_,
                                 pixels + (y - atY) * rowPixels + (left - atX));
        }
    }
    ++framesConverted_;
}

void FrameConverter::MarkPresented(const EmulatedSurface& surface) {
    presented_ = true;
    width_ = surface.Width();
    height_ = surface.Height();
    surfaceGeneration_ = surface.Generation();
    colourGeneration_ = EmulatedDisplay::ColourGeneration();
}

void FrameConverter::ConvertInto(const EmulatedSurface& surface, uint32_t* pixels,
                                 size_t rowPixels) {
    UpdateTable();
    // Null pixels or an empty surface convert nothing, but the state still counts as presented.
    if (pixels != nullptr && surface.Width() > 0 && surface.Height() > 0) {
        ConvertArea(surface, 0, 0, size_t(surface.Width()), size_t(surface.Height()), pixels,
                    rowPixels, 0, 0);
    }
    MarkPresented(surface);
}
