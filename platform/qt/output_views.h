// The views of a covering window on the outputs that it cannot reach itself: a Wayland
// compositor shows each surface on one output, so the window that covers the desktop is
// full-screen on the primary output and each other output gets a full-screen view of the
// part of the window's surface that lies on it. A view has no window record of its own:
// what it shows is the window's surface, and its input is the window's input.
#pragma once

#include "platform/qt/gl_window.h"
#include "platform/qt/presented_window.h"
#include "platform/qt/surface_presenter.h"
#include "platform/qt/wayland_frames.h"

#include <QPointer>
#include <QWidget>

#include <QScreen>

// Whether one window can reach over several outputs (an X server), or each surface is
// shown on one output only (Wayland).
bool WindowsSpanOutputs();

// Shows the widget's cursor anew as the pointer enters it, on a compositor where Qt
// sets the pointer's image only at the first movement inside a surface: until then the
// compositor's own arrow stays over a surface that the pointer entered standing still
// (the saver mapped under it).
void ShowCursorOnEnter(QWidget* widget);

// A part shown from `source` (a surface pixel) on, where `current` was: every presenter of
// it draws it anew. False where the part stays where it was.
bool MoveSource(QPoint source, QPoint* current, SurfacePresenter* presenter, GlWindow* gl);

class OutputView : public QWidget {
    Q_OBJECT
  public:
    explicit OutputView(PresentedWindow* host);
    // Shows the view full-screen on `screen`, with the surface pixel `source` at its
    // top-left corner.
    void Place(QScreen* screen, QPoint source);
    QScreen* Output() const { return output_; }
    SurfacePresenter& Presenter() { return presenter_; }
    QPoint Source() const { return source_; }
    // The graphics processor's window over the view, where it presents; null otherwise.
    QPointer<GlWindow> gl;
    // Puts the frame on the view's surface from buffers of its own once the view is on
    // the screen, where the compositor takes them; through the backing store otherwise
    // (when it changed since the view last showed it).
    void PresentOwnFrames(const EmulatedSurface& surface, PresentReport* report);

  protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    QPaintEngine* paintEngine() const override;

  private:
    QPointer<PresentedWindow> host_;
    QPointer<QScreen> output_;
    QPoint source_;
    SurfacePresenter presenter_;
    WaylandFramesPtr frames_;
    bool painted_ = false, framesTried_ = false, framesExposed_ = false;
};
