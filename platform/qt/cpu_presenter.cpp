// The backing store's presenter: the window paints the surface through its converter.

#include "platform/qt/presenters.h"

#include <QPaintEvent>

namespace {

// Presenting draws nothing into the window itself: it asks for a repaint when the backing store is
// stale, and the pixels follow in Paint, once the paint event arrives.
class CpuPresenter : public FramePresenter {
  public:
    explicit CpuPresenter(const PresentTarget& target) : target_(target) {}

    void Present(const EmulatedSurface& surface, const std::vector<OutputView*>& views) override {
        if (target_.backingStore->Stale(surface)) {
            target_.window->update();
        }
        // Outside the stale check, so the views are handled even when the window needs no repaint.
        PresentViewsOwnFrames(views, surface, target_.report);
    }

    // Ignores the surface passed in and paints from the target's source.
    bool Paint(QPaintEvent* event, const EmulatedSurface*) override {
        target_.window->PaintPart(target_.window, event, *target_.backingStore, *target_.source);
        return true;
    }

    bool PaintsOnScreen() const override { return false; }
    bool Spent() const override { return false; }

  private:
    PresentTarget target_;
};

} // namespace

std::unique_ptr<FramePresenter> MakeCpuPresenter(const PresentTarget& target) {
    return std::make_unique<CpuPresenter>(target);
}
