// The conversion of a surface's codes into pixels through the display's current colours,
// for every presenter that draws on the processor.
#pragma once

#include "platform/core/frame_conversion.h"

#include <QImage>
#include <QPoint>
#include <QRect>

#include <array>
#include <cstdint>
#include <functional>

class EmulatedSurface;

// Shows a surface through the colour table. The codes are converted straight into the
// memory that goes to the display (the backing store's image, a shared-memory image),
// and only when the pixels or the colours changed since the frame last presented;
// devices that take no pixels of the table's layout get a frame of the presenter's own
// (Frame), drawn onto them. The table builder gives the pixel layout.
class SurfacePresenter {
  public:
    using TableBuilder = std::function<void(const std::array<Rgb, 256>&, ColourTable*)>;
    SurfacePresenter() : build_(BuildColourTable) {}
    explicit SurfacePresenter(TableBuilder build) : build_(std::move(build)) {}
    // Whether the screen's frame is older than the surface or the colours.
    bool Stale(const EmulatedSurface& surface) const;
    // Converts the codes of `area` (clipped to the surface) into `pixels`, where the
    // surface's pixel (x, y) is pixels[(y - at.y) * rowPixels + x - at.x]; `area` lies
    // right of and below `at`.
    void Convert(const EmulatedSurface& surface, QRect area, uint32_t* pixels, size_t rowPixels,
                 QPoint at = QPoint(0, 0));
    // The screen now shows the surface as it is: not stale until it or the colours change.
    void MarkPresented(const EmulatedSurface& surface);
    // Converts the whole surface into `pixels`, rows `rowPixels` apart (at least the
    // surface's width), and marks it presented.
    void ConvertInto(const EmulatedSurface& surface, uint32_t* pixels, size_t rowPixels);
    // The surface converted into a frame of the presenter's own, for a device that
    // cannot take the pixels directly; whether it reaches the screen is the caller's.
    const QImage& Frame(const EmulatedSurface& surface, double deviceRatio);
    // Forgets the last frame: the next one is converted whatever changed.
    void Invalidate() { presented_ = false; }
    uint64_t FramesConverted() const { return framesConverted_; }
    // Whether a frame of the presenter's own was ever needed.
    bool MadeOwnFrame() const { return !frame_.isNull(); }

  private:
    void UpdateTable();

    TableBuilder build_;
    QImage frame_;
    ColourTable table_{};
    bool presented_ = false;
    bool haveTable_ = false;
    uint64_t tableColourGeneration_ = 0;
    int width_ = 0, height_ = 0;
    uint64_t surfaceGeneration_ = 0;
    uint64_t colourGeneration_ = 0;
    uint64_t framesConverted_ = 0;
};
