// Buffers of the window's own on its Wayland surface (wayland_frames.h), behind the
// presenter interface.

#include "platform/qt/frame_result.h"
#include "platform/qt/presenters.h"
#include "platform/qt/qt_platform.h"
#include "platform/qt/wayland_frames.h"

namespace {

class WaylandPresenter : public FramePresenter {
  public:
    WaylandPresenter(const PresentTarget& target, WaylandFramesPtr frames)
        : target_(target), frames_(std::move(frames)) {}

    // Without memory for the buffers, the frames go back to the backing store.
    void Present(const EmulatedSurface& surface, const std::vector<OutputView*>& views) override {
        if (frames_) {
            const QSize size = DeviceSize(target_.window);
            TakeFrameResult(ShowOnWaylandSurface(*frames_, surface, *target_.source, size.width(),
                                                 size.height(), exposed_),
                            target_.window, frames_, &exposed_);
        }
        PresentViewsOwnFrames(views, surface, target_.report);
    }

    bool Paint(QPaintEvent*, const EmulatedSurface*) override {
        if (!frames_) {
            return false;
        }
        exposed_ = true; // the frame again at the next refresh
        return true;
    }

    bool PaintsOnScreen() const override { return bool(frames_); }
    bool Spent() const override { return !frames_; }

  private:
    PresentTarget target_;
    WaylandFramesPtr frames_;
    bool exposed_ = true;
};

} // namespace

std::unique_ptr<FramePresenter> OpenWaylandPresenter(const PresentTarget& target) {
    PresentedWindow* window = target.window;
    WaylandFramesPtr frames = OpenWaylandFrames(window->windowHandle(), target.report, true, window,
                                                [window] { window->CheckForNewFrame(); });
    if (!frames) {
        return nullptr;
    }
    window->setAttribute(Qt::WA_PaintOnScreen);
    return std::make_unique<WaylandPresenter>(target, std::move(frames));
}
