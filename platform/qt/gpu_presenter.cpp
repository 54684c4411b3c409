// The graphics processor's window over the host window and over each of its views
// (gl_window.h), behind the presenter interface.

#include "platform/qt/gl_window.h"
#include "platform/qt/output_views.h"
#include "platform/qt/presenters.h"

#include <QPointer>

#include <cstdio>

namespace {

class GpuPresenter : public FramePresenter {
  public:
    GpuPresenter(const PresentTarget& target, GlWindow* gl) : target_(target), gl_(gl) {}
    // The graphics processor's window goes while the host window is still whole: Qt sends
    // it events as it goes, which it hands to that window.
    ~GpuPresenter() override {
        if (gl_) {
            gl_->Destroy();
        }
    }

    // The frame on every output's window of the graphics processor; one that fails leaves
    // its output to the processor's frames.
    void Present(const EmulatedSurface& surface, const std::vector<OutputView*>& views) override {
        PresentReport& report = *target_.report;
        QWidget* window = target_.window;
        report.SetPresenter("gpu");
        if (gl_) {
            gl_->Fit(window);
            if (gl_->Due(surface)) {
                if (gl_->Present(surface)) {
                    report.Count(gl_->BytesSent());
                } else {
                    std::fputs("the graphics processor cannot present on the window: the "
                               "processor does\n",
                               stderr);
                    gl_->Drop();
                    gl_ = nullptr;
                    target_.backingStore->Invalidate();
                    window->update();
                }
            }
        }
        for (OutputView* view : views) {
            if (!view->gl && view->isVisible()) {
                view->gl = CoverWithGl(target_.window, view, view->Source());
            }
            if (!view->gl) {
                if (view->Presenter().Stale(surface)) {
                    view->update();
                }
                continue;
            }
            view->gl->Fit(view);
            if (view->gl->Due(surface)) {
                if (view->gl->Present(surface)) {
                    report.Count(view->gl->BytesSent(), false);
                } else {
                    view->gl->Drop();
                    view->gl = nullptr;
                    view->Presenter().Invalidate();
                    view->update();
                }
            }
        }
    }

    // The graphics processor's window covers the window.
    bool Paint(QPaintEvent*, const EmulatedSurface*) override { return bool(gl_); }
    bool PaintsOnScreen() const override { return false; }
    void SourceMoved(QPoint source) override {
        if (gl_) {
            gl_->SetSource(source);
        }
    }
    void ShareCursor(const QCursor& cursor) override {
        if (gl_) {
            gl_->setCursor(cursor);
        }
    }
    bool Spent() const override { return !gl_; }

  private:
    PresentTarget target_;
    QPointer<GlWindow> gl_;
};

} // namespace

std::unique_ptr<FramePresenter> OpenGpuPresenter(const PresentTarget& target) {
    GlWindow* gl = CoverWithGl(target.window, target.window, *target.source);
    if (gl == nullptr) {
        return nullptr;
    }
    return std::make_unique<GpuPresenter>(target, gl);
}
