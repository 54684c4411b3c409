// The presenter on the graphics processor through Qt's own OpenGL support (EGL on the
// Wayland surface): a native child window that covers the window it shows, with an
// OpenGL ES 2 context of its own, presenting once per refresh with a swap interval of 1.
// Where the saver's surface cannot be reached through Xlib (a Wayland compositor), it
// takes the place of the X window's presenter. Its input is the shown window's input.
#pragma once

#include "platform/qt/gl_presenter.h"

#include <QPointer>
#include <QWindow>

#include <memory>
#include <string>

class GlWindow;
class PresentedWindow;
class QOpenGLContext;
class QWidget;

// Covers `target` (the window `host` or one of its views) with a GlWindow showing the
// surface from `source` on, where PLIMORA_PRESENTER chooses the graphics processor and a
// context can be made (decided once for the process, its note said once); null
// otherwise, and the processor presents.
GlWindow* CoverWithGl(PresentedWindow* host, QWidget* target, QPoint source);

class GlWindow : public QWindow {
    Q_OBJECT
  public:
    // Null, with the reason in `why`, where no context can be made; `software` tells
    // whether the renderer is a software one, which `takeSoftware` false refuses before
    // any shader is built.
    static GlWindow* Open(PresentedWindow* host, QPoint source, bool takeSoftware, bool* software,
                          std::string* why);
    ~GlWindow() override;
    void SetSource(QPoint source) { source_ = source; }
    // Takes the window and the widget that holds it away from the covered widget, once
    // no Qt event is being handled; Destroy at once.
    void Drop();
    void Destroy();
    // Keeps covering the widget as it changes size.
    void Fit(QWidget* target);
    // Draws the surface and swaps, once the window is on the screen; false where the
    // graphics processor failed, and the processor presents from then on.
    bool Present(const EmulatedSurface& surface);
    // Whether the window is on the screen and its last frame is older than the surface.
    bool Due(const EmulatedSurface& surface) const;
    uint64_t BytesSent() const { return presenter_ ? presenter_->BytesSent() : 0; }

  protected:
    bool event(QEvent* event) override;
    void exposeEvent(QExposeEvent* event) override;

  private:
    friend GlWindow* CoverWithGl(PresentedWindow* host, QWidget* target, QPoint source);
    GlWindow(PresentedWindow* host, QPoint source);

    QPointer<PresentedWindow> host_;
    QPointer<QWidget> container_;
    QPoint source_;
    std::unique_ptr<QOpenGLContext> context_;
    std::unique_ptr<GlPresenter> presenter_;
    bool exposed_ = false;
    bool again_ = true; // exposed anew: the last frame is drawn again
    uint64_t generation_ = 0, colours_ = 0;
    QPoint drawnSource_;
    QSize drawnSize_;
};
