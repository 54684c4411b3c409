#include "platform/qt/presenter_chain.h"

#include "platform/qt/output_views.h"
#include "platform/qt/presenters.h"

#include <QGuiApplication>

#include <array>

namespace {

struct ChainStep {
    // Whether the kind can present on the window (once it is on the screen).
    bool (*fits)(const PresentTarget& target);
    std::unique_ptr<FramePresenter> (*open)(const PresentTarget& target);
};

bool OnScreen(const PresentTarget& target) {
    return *target.exposed && target.window->isWindow();
}

// The frames go to the X window directly where they can; elsewhere (a Wayland compositor)
// through Qt's OpenGL, where the setting chooses it, or from buffers of the window's own.
constexpr std::array<ChainStep, 3> kChain{{
    {[](const PresentTarget& target) {
         return OnScreen(target) && QGuiApplication::platformName() == QLatin1String("xcb");
     },
     OpenX11Presenter},
    {[](const PresentTarget& target) { return OnScreen(target) && !WindowsSpanOutputs(); },
     OpenGpuPresenter},
    {[](const PresentTarget& target) { return OnScreen(target) && !WindowsSpanOutputs(); },
     OpenWaylandPresenter},
}};

class PresenterChain : public FramePresenter {
  public:
    explicit PresenterChain(const PresentTarget& target)
        : target_(target), backingStore_(MakeCpuPresenter(target)) {}

    void Present(const EmulatedSurface& surface, const std::vector<OutputView*>& views) override {
        for (size_t k = 0; !current_ && k < kChain.size(); ++k) {
            if (!tried_[k] && kChain[k].fits(target_)) {
                tried_[k] = true;
                current_ = kChain[k].open(target_);
            }
        }
        Current().Present(surface, views);
        if (current_ && current_->Spent()) {
            current_.reset();
        }
    }

    bool Paint(QPaintEvent* event, const EmulatedSurface* surface) override {
        return (current_ && current_->Paint(event, surface)) ||
               backingStore_->Paint(event, surface);
    }

    bool PaintsOnScreen() const override { return current_ && current_->PaintsOnScreen(); }

    void SourceMoved(QPoint source) override {
        backingStore_->SourceMoved(source);
        if (current_) {
            current_->SourceMoved(source);
        }
    }

    void ShareCursor(const QCursor& cursor) override {
        if (current_) {
            current_->ShareCursor(cursor);
        }
    }

    bool Spent() const override { return false; }

    // Every kind is tried again on the new window.
    void WindowRemade() override {
        current_.reset();
        tried_.fill(false);
    }

  private:
    FramePresenter& Current() { return current_ ? *current_ : *backingStore_; }

    PresentTarget target_;
    std::unique_ptr<FramePresenter> backingStore_;
    std::unique_ptr<FramePresenter> current_;
    std::array<bool, kChain.size()> tried_{};
};

} // namespace

std::unique_ptr<FramePresenter> MakePresenterChain(const PresentTarget& target) {
    return std::make_unique<PresenterChain>(target);
}
