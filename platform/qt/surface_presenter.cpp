#include "platform/qt/surface_presenter.h"

#include "platform/core/emulated_display.h"

#include <cmath>

bool SurfacePresenter::Stale(const EmulatedSurface& surface) const {
    return !presented_ || surface.Generation() != surfaceGeneration_ ||
           EmulatedDisplay::ColourGeneration() != colourGeneration_ || surface.Width() != width_ ||
           surface.Height() != height_;
}

void SurfacePresenter::UpdateTable() {
    const uint64_t colours = EmulatedDisplay::ColourGeneration();
    if (!haveTable_ || colours != tableColourGeneration_) {
        build_(EmulatedDisplay::Colours(), &table_);
        haveTable_ = true;
        tableColourGeneration_ = colours;
    }
}

void SurfacePresenter::Convert(const EmulatedSurface& surface, QRect area, uint32_t* pixels,
                               size_t rowPixels, QPoint at) {
    UpdateTable();
    const auto width = size_t(surface.Width());
    area &= QRect(0, 0, surface.Width(), surface.Height());
    area &= QRect(at, QSize(surface.Width(), surface.Height()));
    if (pixels == nullptr || area.isEmpty()) {
        return;
    }
    const uint8_t* codes = surface.Codes().data();
    const auto left = size_t(area.left()), top = size_t(area.top());
    const auto columns = size_t(area.width()), rows = size_t(area.height());
    const auto atX = size_t(at.x()), atY = size_t(at.y());
    if (columns == width && rowPixels == width && atX == 0) {
        // Rows without gaps on either side: one run, which the fastest look-up needs.
        ConvertCodesToPixels(codes + top * width, rows * width, table_,
                             pixels + (top - atY) * width);
    } else {
        for (size_t y = top; y < top + rows; ++y) {
            ConvertCodesToPixels(codes + y * width + left, columns, table_,
                                 pixels + (y - atY) * rowPixels + (left - atX));
        }
    }
    ++framesConverted_;
}

void SurfacePresenter::MarkPresented(const EmulatedSurface& surface) {
    presented_ = true;
    width_ = surface.Width();
    height_ = surface.Height();
    surfaceGeneration_ = surface.Generation();
    colourGeneration_ = EmulatedDisplay::ColourGeneration();
}

void SurfacePresenter::ConvertInto(const EmulatedSurface& surface, uint32_t* pixels,
                                   size_t rowPixels) {
    Convert(surface, QRect(0, 0, surface.Width(), surface.Height()), pixels, rowPixels);
    MarkPresented(surface);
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
