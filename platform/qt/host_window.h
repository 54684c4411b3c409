// The widget that hosts a window: each Qt event becomes one message for the window's
// procedure, and a window with an emulated surface is shown through the display's
// current colours.
#pragma once

#include "platform/core/frame_conversion.h"
#include "platform/types.h"

#include <QImage>
#include <QTimer>
#include <QWidget>

#include <array>
#include <functional>

class EmulatedSurface;

// Shows a surface through the colour table: converts the codes into a frame only when
// the pixels or the colours changed since the last frame. A presenter either keeps its
// own frame (Frame) or converts into a buffer of its caller's (ConvertInto), whose
// pixel layout the table builder gives.
class SurfacePresenter {
  public:
    using TableBuilder = std::function<void(const std::array<Rgb, 256>&, ColourTable*)>;
    SurfacePresenter() : build_(BuildColourTable) {}
    explicit SurfacePresenter(TableBuilder build) : build_(std::move(build)) {}
    bool Stale(const EmulatedSurface& surface) const;
    const QImage& Frame(const EmulatedSurface& surface, double deviceRatio);
    // Converts the codes into `pixels`, rows `rowPixels` apart (at least the surface's
    // width), whether stale or not.
    void ConvertInto(const EmulatedSurface& surface, uint32_t* pixels, size_t rowPixels);
    // Forgets the last frame: the next one is converted whatever changed.
    void Invalidate() { haveFrame_ = false; }
    uint64_t FramesConverted() const { return framesConverted_; }

  private:
    TableBuilder build_;
    QImage frame_;
    ColourTable table_{};
    bool haveFrame_ = false;
    bool haveTable_ = false;
    int width_ = 0, height_ = 0;
    uint64_t surfaceGeneration_ = 0;
    uint64_t colourGeneration_ = 0;
    uint64_t framesConverted_ = 0;
};

// The period at which frames are checked for changes: one refresh of the primary screen.
int RefreshIntervalMs();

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
    // Takes the keyboard and the pointer, once the window is on the screen; on an X server
    // the lock keeps them (x11_lock.h) until ReleaseInput.
    void GrabInput();
    void ReleaseInput();
    // Makes the windowing system's window anew, after another program destroyed it.
    void Remake();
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
    void resizeEvent(QResizeEvent* event) override;

  private:
    void Key(QKeyEvent* event, bool release);
    void Button(QMouseEvent* event, bool release, bool doubleClick);
    LPARAM ClientPoint(const QPointF& position) const;
    WPARAM MouseKeys(const QMouseEvent* event) const;
    void SendSetCursor(UINT mouseMessage);
    void CheckForNewFrame();

    HWND window_;
    bool coversScreen_ = false;
    bool exposed_ = false; // painted at least once
    bool remaking_ = false;
    QTimer refresh_;
    SurfacePresenter presenter_;
};
