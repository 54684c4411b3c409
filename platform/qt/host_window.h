// The widget that hosts a window: each Qt event becomes one message for the window's
// procedure, and a window with an emulated surface is shown through the display's
// current colours.
#pragma once

#include "platform/qt/frame_presenter.h"
#include "platform/qt/present_report.h"
#include "platform/qt/presented_window.h"
#include "platform/qt/surface_presenter.h"
#include "platform/qt/wayland_lock.h"
#include "platform/types.h"

#include <QPointer>
#include <QRegion>
#include <QTimer>
#include <QTransform>
#include <QWidget>

#include <memory>
#include <vector>

class EmulatedSurface;
class OutputView;

// The period at which frames are checked for changes: one refresh of the primary screen.
int RefreshIntervalMs();

class HostWindow : public PresentedWindow {
    Q_OBJECT
  public:
    HostWindow(HWND window, QWidget* parent);
    ~HostWindow() override;
    HWND Handle() const { return window_; }
    // Full-screen (or, over several screens, at its rectangle) and grabbing input, for a
    // top-most pop-up that covers the primary screen.
    void SetCoversScreen(bool covers) { coversScreen_ = covers; }
    bool CoversScreen() const { return coversScreen_; }
    // Shows the window as it covers the screen or not; `raised`, it comes to the top and
    // is activated (the window manager's decision, RaisedAsShown).
    void ShowHosted(bool raised);
    // Takes the keyboard and the pointer, once the window is on the screen; on an X server
    // the lock keeps them (x11_lock.h) until ReleaseInput.
    void GrabInput();
    void ReleaseInput();
    // Makes the windowing system's window anew, after another program destroyed it.
    void Remake();
    const SurfacePresenter& Presenter() const { return presenter_; }

    // Where one window cannot reach over several outputs (output_views.h), a covering
    // window is full-screen on the primary output, and a view of it on each other output;
    // the surface keeps the desktop's size and each shows its part. Follows the outputs
    // as they come, go or move. Does nothing for any other window or platform.
    void FollowOutputs();
    // Paints the surface onto `target` (this window or one of its views) through
    // `presenter`, `source` (a surface pixel) at the target's top-left corner.
    void PaintPart(QWidget* target, QPaintEvent* event, SurfacePresenter& presenter,
                   QPoint source) override;
    // Input that reached one of the views, taken as this window's own: `source` is the
    // surface pixel at the view's top-left corner. False for an event that is no input.
    bool PartInput(QEvent* event, QPoint source) override;
    // The views show the cursor that the window shows.
    void ShareCursor();
    // Puts a frame that changed on the window and its views: at every refresh, and as
    // soon as a compositor that held one back is ready for it.
    void CheckForNewFrame() override;

  protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // None while the frames go to the X window directly: Qt then paints nothing of its own.
    QPaintEngine* paintEngine() const override;

  private:
    void Key(QKeyEvent* event, bool release);
    void Move(QMouseEvent* event, QPoint source);
    void Button(QMouseEvent* event, bool release, bool doubleClick, QPoint source);
    LPARAM ClientPoint(const QPointF& position, QPoint source) const;
    WPARAM MouseKeys(const QMouseEvent* event) const;
    void SendSetCursor(UINT mouseMessage);
    void CountPresented(QWidget* target, const QRegion& region, const QTransform& toDevice);
    void DropViews();

    HWND window_;
    bool coversScreen_ = false;
    bool exposed_ = false; // painted at least once
    bool remaking_ = false;
    QTimer refresh_;
    SurfacePresenter presenter_;
    PresentReport report_{"cpu"};
    QPoint source_;                  // the surface pixel at the window's top-left corner
    std::vector<OutputView*> views_; // on the outputs besides the primary one
    bool followingOutputs_ = false;
    // What puts the frames on the screen (presenter_chain.h).
    std::unique_ptr<FramePresenter> frames_;
    // The compositor's lock, where it offers one, in place of the window on the screen.
    WaylandLockPtr lock_;
};
