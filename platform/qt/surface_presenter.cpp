/*
 * Brings a surface's codes into 32-bit pixels, either in memory that the caller supplies or in an
 * image kept here and remade when the surface's size changes. Both ways go through the same
 * clipping.
 */
#include "platform/qt/surface_presenter.h"

#include "platform/core/display_driver.h"

void SurfacePresenter::Convert(const EmulatedSurface& surface, QRect area, uint32_t* pixels,
                               size_t rowPixels, QPoint at) {
    UpdateTable();
    area &= QRect(0, 0, surface.Width(), surface.Height());
    // Keeps the offsets from `at` from going negative: with `at` at x 10, an area over x 4 to 23
    // shrinks to 10 to 23.
    area &= QRect(at, QSize(surface.Width(), surface.Height()));
    if (pixels == nullptr || area.isEmpty()) {
        return;
    }
    ConvertArea(surface, size_t(area.left()), size_t(area.top()), size_t(area.width()),
                size_t(area.height()), pixels, rowPixels, size_t(at.x()), size_t(at.y()));
}

const QImage& SurfacePresenter::Frame(const EmulatedSurface& surface, double deviceRatio) {
    if (frame_.width() != surface.Width() || frame_.height() != surface.Height()) {
        frame_ = QImage(surface.Width(), surface.Height(), QImage::Format_RGB32);
    }
    frame_.setDevicePixelRatio(deviceRatio);
    // QImage rows are 32-bit aligned, so a frame of 32-bit pixels has no padding.
    Convert(surface, QRect(0, 0, surface.Width(), surface.Height()),
            frame_.isNull() ? nullptr : reinterpret_cast<uint32_t*>(frame_.bits()),
            size_t(surface.Width()));
    return frame_;
}
