/*
 * Shows part of a host window's surface full-screen on another output, where one window cannot
 * span them. Place puts the view on its screen and sets which surface pixel lies at its corner.
 * Frames then arrive by paintEvent, where the host paints through the view's own presenter, or by
 * PresentOwnFrames, which switches to the view's own buffers once a first paint has come. Input
 * goes to the host first, with the same source pixel.
 */
#include "platform/qt/output_views.h"

#include "platform/qt/qt_platform.h"
#include "platform/qt/wayland_lock.h"

#include <QGuiApplication>
#include <QPaintEvent>
#include <QScreen>
#include <QWindow>

#include <cmath>

bool WindowsSpanOutputs() {
    // A prefix test, so "wayland-egl" counts as Wayland just as "wayland" does, while "xcb" gives
    // true.
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

bool MoveSource(QPoint source, QPoint* current, SurfacePresenter* presenter, GlWindow* gl) {
    if (source == *current) {
        return false;
    }
    *current = source;
    presenter->Invalidate();
    if (gl != nullptr) {
        gl->SetSource(source);
    }
    return true;
}

void ShowCursorOnEnter(QWidget* widget) {
    if (WindowsSpanOutputs()) {
        return;
    }
    // Qt passes on only a change of shape: the other shape for a moment, then the own,
    // both sent to the compositor together.
    const Qt::CursorShape shape = widget->cursor().shape();
    widget->setCursor(shape == Qt::ArrowCursor ? Qt::BlankCursor : Qt::ArrowCursor);
    widget->setCursor(shape);
}

OutputView::OutputView(PresentedWindow* host) : QWidget(nullptr), host_(host) {
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setWindowTitle(host->windowTitle());
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    setCursor(host->cursor());
}

void OutputView::Place(QScreen* screen, QPoint source) {
    const bool moved = screen != output_;
    output_ = screen;
    if (MoveSource(source, &source_, &presenter_, gl)) {
        update();
    }
    // A view already showing on this screen keeps its window; a changed source has asked for its
    // repaint above.
    if (!moved && isVisible()) {
        return;
    }
    // The compositor puts a full-screen surface on the output of its window's screen.
    winId();
    // winId() has just forced the native window into being; a widget not yet shown may have no
    // handle before that.
    if (windowHandle() != nullptr) {
        windowHandle()->setScreen(screen);
    }
    setGeometry(screen->geometry());
    // Only a view that changes screens gets here visible. It is unmapped first, so that showing it
    // full-screen maps it anew on the new screen.
    if (isVisible()) {
        hide();
    }
    showFullScreen();
    ProtectFullScreenWindow(windowHandle()); // where the compositor offers no lock
}

bool OutputView::event(QEvent* event) {
    if (host_ && host_->PartInput(event, source_)) {
        if (event->type() == QEvent::Enter) {
            ShowCursorOnEnter(this);
        }
        return true;
    }
    return QWidget::event(event);
}

void OutputView::paintEvent(QPaintEvent* event) {
    // PresentOwnFrames waits for this before it tries to open buffers.
    painted_ = true;
    if (frames_) {
        framesExposed_ = true; // the frame again at the next refresh
    } else if (host_ && !gl) {
        host_->PaintPart(this, event, presenter_, source_);
    }
}

QPaintEngine* OutputView::paintEngine() const {
    // A widget with WA_PaintOnScreen must return no engine, or Qt would still expect to paint it.
    return frames_ ? nullptr : QWidget::paintEngine();
}

void OutputView::PresentOwnFrames(const EmulatedSurface& surface, PresentReport* report) {
    // framesTried_ is never cleared, so a failed opening leaves the view on the backing store for
    // good.
    if (!frames_ && !framesTried_ && painted_) {
        framesTried_ = true;
        frames_ = OpenWaylandFrames(windowHandle(), report, false, this, [this] {
            if (host_) {
                host_->CheckForNewFrame();
            }
        });
        if (frames_) {
            setAttribute(Qt::WA_PaintOnScreen);
            framesExposed_ = true;
        }
    }
    if (!frames_) {
        if (presenter_.Stale(surface)) {
            update();
        }
        return;
    }
    const QSize size = DeviceSize(this);
    TakeFrameResult(ShowOnWaylandSurface(*frames_, surface, source_, size.width(), size.height(),
                                         framesExposed_),
                    this, frames_, &framesExposed_);
}
