// The conversion of a surface's codes into pixels through the display's current colours,
// for every presenter that draws on the processor.
#pragma once

#include "platform/core/display_driver.h"

#include <QImage>
#include <QPoint>
#include <QRect>

#include <cstddef>
#include <cstdint>

class EmulatedSurface;

// Shows a surface through the colour table (FrameConverter), into the backing store's
// image or a shared-memory image; devices that take no pixels of the table's layout get
// a frame of the presenter's own (Frame), drawn onto them.
class SurfacePresenter : public FrameConverter {
  public:
    using FrameConverter::FrameConverter;
    // Converts the codes of `area` (clipped to the surface) into `pixels`, where the
    // surface's pixel (x, y) is pixels[(y - at.y) * rowPixels + x - at.x]; `area` lies
    // right of and below `at`.
    void Convert(const EmulatedSurface& surface, QRect area, uint32_t* pixels, size_t rowPixels,
                 QPoint at = QPoint(0, 0));
    // The surface converted into a frame of the presenter's own, for a device that
    // cannot take the pixels directly; whether it reaches the screen is the caller's.
    const QImage& Frame(const EmulatedSurface& surface, double deviceRatio);
    // Whether a frame of the presenter's own was ever needed.
    bool MadeOwnFrame() const { return !frame_.isNull(); }

  private:
    QImage frame_;
};
