// What the presenters' windows over a host window (the graphics processor's, the views on
// other outputs) ask of it: its input, its painting and its next frame. The host window
// gives it (host_window.h); they know it by this alone.
#pragma once

#include <QPoint>
#include <QWidget>

class QEvent;
class QPaintEvent;
class SurfacePresenter;

class PresentedWindow : public QWidget {
  public:
    using QWidget::QWidget;
    // Paints the surface onto `target` (this window or one of its views) through
    // `presenter`, `source` (a surface pixel) at the target's top-left corner.
    virtual void PaintPart(QWidget* target, QPaintEvent* event, SurfacePresenter& presenter,
                           QPoint source) = 0;
    // Input that reached a window over this one or a view of it, taken as this window's
    // own: `source` is the surface pixel at the top-left corner of the window that the
    // input reached. False for an event that is no input.
    virtual bool PartInput(QEvent* event, QPoint source) = 0;
    // Puts a frame that changed on the window and its views.
    virtual void CheckForNewFrame() = 0;
};
