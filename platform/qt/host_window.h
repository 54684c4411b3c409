// The widget that hosts a window: each Qt event becomes one message for the window's
// procedure, and a window with an emulated surface is shown through the display's
// current colours.
#pragma once

#include "platform/core/frame_conversion.h"
#include "platform/types.h"

#include <QImage>
#include <QTimer>
#include <QWidget>

class EmulatedSurface;

// Shows a surface through the colour table: converts the codes into a frame only when
// the pixels or the colours changed since the last frame.
class SurfacePresenter {
  public:
    bool Stale(const EmulatedSurface& surface) const;
    const QImage& Frame(const EmulatedSurface& surface, double deviceRatio);
    uint64_t FramesConverted() const { return framesConverted_; }

  private:
    QImage frame_;
    ColourTable table_{};
    bool haveFrame_ = false;
    uint64_t surfaceGeneration_ = 0;
    uint64_t colourGeneration_ = 0;
    uint64_t framesConverted_ = 0;
};

class HostWindow : public QWidget {
    Q_OBJECT
  public:
    HostWindow(HWND window, QWidget* parent);
    HWND Handle() const { return window_; }
    // Full-screen (or, over several screens, at its rectangle) and grabbing input, for a
    // top-most pop-up that covers the primary screen.
    void SetCoversScreen(bool covers) { coversScreen_ = covers; }
    bool CoversScreen() const { return coversScreen_; }
    void ShowHosted();
    void GrabInput();
    void ReleaseInput();
    const SurfacePresenter& Presenter() const { return presenter_; }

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

  private:
    void Key(QKeyEvent* event, bool release);
    void Button(QMouseEvent* event, bool release, bool doubleClick);
    LPARAM ClientPoint(const QPointF& position) const;
    WPARAM MouseKeys(const QMouseEvent* event) const;
    void SendSetCursor(UINT mouseMessage);
    void EraseBackgroundOnce();
    void CheckForNewFrame();

    HWND window_;
    bool coversScreen_ = false;
    bool exposed_ = false; // painted at least once
    QTimer refresh_;
    SurfacePresenter presenter_;
};
