// What a host window asks of whatever puts its frames on the screen: the X window's
// shared-memory image (x11_presenter.cpp), the graphics processor's window over it
// (gpu_presenter.cpp), buffers of the window's own on a Wayland surface
// (wayland_presenter.cpp), or the backing store (cpu_presenter.cpp). Which of them
// presents, and what follows one that can present no more, is the chain's
// (presenter_chain.h); the host window knows them by this alone.
#pragma once

#include "platform/qt/present_report.h"
#include "platform/qt/presented_window.h"
#include "platform/qt/surface_presenter.h"

#include <QCursor>
#include <QPoint>

#include <memory>
#include <vector>

class EmulatedSurface;
class OutputView;
class QPaintEvent;

// The window that a presenter shows and what it keeps of it: its counts, the frames
// converted for its backing store, the surface pixel at its top-left corner, whether it
// covers the screen and whether it was painted yet. The host window owns them.
struct PresentTarget {
    PresentedWindow* window = nullptr;
    PresentReport* report = nullptr;
    SurfacePresenter* backingStore = nullptr;
    const QPoint* source = nullptr;
    const bool* coversScreen = nullptr;
    const bool* exposed = nullptr;
};

class FramePresenter {
  public:
    virtual ~FramePresenter() = default;
    // Puts the surface's frame on the window, and on its views of the other outputs,
    // where it changed.
    virtual void Present(const EmulatedSurface& surface, const std::vector<OutputView*>& views) = 0;
    // The window was exposed (`surface` null where it has none yet); false where the
    // backing store paints it.
    virtual bool Paint(QPaintEvent* event, const EmulatedSurface* surface) = 0;
    // Whether the frames go to the window's own surface, past Qt's painting.
    virtual bool PaintsOnScreen() const = 0;
    // The surface pixel at the window's top-left corner moved.
    virtual void SourceMoved(QPoint) {}
    // The window shows another cursor.
    virtual void ShareCursor(const QCursor&) {}
    // Whether it can present no more: the backing store takes its place.
    virtual bool Spent() const = 0;
    // The window was made anew: what presented on the old one goes.
    virtual void WindowRemade() {}
};

// Each view shows its part from buffers of its own, or through its backing store.
void PresentViewsOwnFrames(const std::vector<OutputView*>& views, const EmulatedSurface& surface,
                           PresentReport* report);
