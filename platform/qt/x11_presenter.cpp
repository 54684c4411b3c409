// The X11 driver's frames on the window's own X window (x11_driver.h), behind the
// presenter interface: the X11 driver itself knows nothing of Qt.

#include "platform/qt/frame_result.h"
#include "platform/qt/presenters.h"
#include "platform/qt/qt_platform.h"
#include "platform/qt/x11_driver.h"

namespace {

class X11Presenter : public FramePresenter {
  public:
    X11Presenter(const PresentTarget& target, X11WindowOutputPtr output)
        : target_(target), output_(std::move(output)) {}

    void Present(const EmulatedSurface& surface, const std::vector<OutputView*>& views) override {
        Show(surface);
        PresentViewsOwnFrames(views, surface, target_.report);
    }

    bool Paint(QPaintEvent*, const EmulatedSurface* surface) override {
        if (!output_ || surface == nullptr) {
            return false;
        }
        exposed_ = true;
        Show(*surface);
        return true;
    }

    bool PaintsOnScreen() const override { return bool(output_); }
    bool Spent() const override { return !output_; }

  private:
    // Without memory for a frame on the X window, the frames go through the backing store.
    void Show(const EmulatedSurface& surface) {
        if (output_) {
            TakeFrameResult(ShowOnX11Window(*output_, surface, exposed_), target_.window, output_,
                            &exposed_);
        }
    }

    PresentTarget target_;
    X11WindowOutputPtr output_;
    bool exposed_ = true; // the X window needs the last frame again
};

} // namespace

std::unique_ptr<FramePresenter> OpenX11Presenter(const PresentTarget& target) {
    GiveX11Services();
    X11WindowOutputPtr output =
        OpenX11WindowOutput(target.window->winId(), target.report, *target.coversScreen);
    if (!output) {
        return nullptr;
    }
    target.window->setAttribute(Qt::WA_PaintOnScreen);
    return std::make_unique<X11Presenter>(target, std::move(output));
}
