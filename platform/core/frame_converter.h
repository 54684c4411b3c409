// A surface's codes converted into pixels through the display's current colours, for
// every presenter that draws on the processor: straight into the memory that goes to the
// display, and only when the pixels or the colours changed since the frame last
// presented. The table builder gives the pixel layout.
#pragma once

#include "platform/core/frame_conversion.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>

class EmulatedSurface;

// What putting a frame on a window came to.
enum class FrameResult { Shown, NotShown, NoMemory };

class FrameConverter {
  public:
    using TableBuilder = std::function<void(const std::array<Rgb, 256>&, ColourTable*)>;
    FrameConverter() : build_(BuildColourTable) {}
    explicit FrameConverter(TableBuilder build) : build_(std::move(build)) {}
    // Whether the screen's frame is older than the surface or the colours.
    bool Stale(const EmulatedSurface& surface) const;
    // The screen now shows the surface as it is: not stale until it or the colours change.
    void MarkPresented(const EmulatedSurface& surface);
    // Converts the whole surface into `pixels`, rows `rowPixels` apart (at least the
    // surface's width), and marks it presented.
    void ConvertInto(const EmulatedSurface& surface, uint32_t* pixels, size_t rowPixels);
    // Forgets the last frame: the next one is converted whatever changed.
    void Invalidate() { presented_ = false; }
    uint64_t FramesConverted() const { return framesConverted_; }

  protected:
    // The colour table brought up to the display's colours.
    void UpdateTable();
    // Converts the codes of the area `columns` x `rows` at `left`, `top` (inside the
    // surface, right of and below `atX`, `atY`, not empty) into `pixels`, where the
    // surface's pixel (x, y) is pixels[(y - atY) * rowPixels + x - atX].
    void ConvertArea(const EmulatedSurface& surface, size_t left, size_t top, size_t columns,
                     size_t rows, uint32_t* pixels, size_t rowPixels, size_t atX, size_t atY);

  private:
    TableBuilder build_;
    ColourTable table_{};
    bool presented_ = false;
    bool haveTable_ = false;
    uint64_t tableColourGeneration_ = 0;
    int width_ = 0, height_ = 0;
    uint64_t surfaceGeneration_ = 0;
    uint64_t colourGeneration_ = 0;
    uint64_t framesConverted_ = 0;
};
