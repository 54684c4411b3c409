#include "platform/qt/output_views.h"

#include "platform/core/output_parts.h"
#include "platform/core/window_record.h"
#include "platform/qt/qt_platform.h"

#include <QGuiApplication>
#include <QPaintEvent>
#include <QScreen>
#include <QWindow>

#include <cmath>

bool WindowsSpanOutputs() {
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

namespace {

// A part shown from another surface pixel on: every presenter of it draws it anew.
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

} // namespace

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

OutputView::OutputView(HostWindow* host) : QWidget(nullptr), host_(host) {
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
    if (!moved && isVisible()) {
        return;
    }
    // The compositor puts a full-screen surface on the output of its window's screen.
    winId();
    if (windowHandle() != nullptr) {
        windowHandle()->setScreen(screen);
    }
    setGeometry(screen->geometry());
    if (isVisible()) {
        hide();
    }
    showFullScreen();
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
    painted_ = true;
    if (frames_) {
        framesExposed_ = true; // the frame again at the next refresh
    } else if (host_ && !gl) {
        host_->PaintPart(this, event, presenter_, source_);
    }
}

QPaintEngine* OutputView::paintEngine() const {
    return frames_ ? nullptr : QWidget::paintEngine();
}

void OutputView::PresentOwnFrames(const EmulatedSurface& surface, PresentReport* report) {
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

// ---- the covering window's side ----

HostWindow::~HostWindow() {
    // The graphics processor's window goes while this is still a HostWindow: Qt sends it
    // events as it goes, which it hands to this window.
    if (gl_) {
        gl_->Destroy();
    }
    DropViews();
}

void HostWindow::DropViews() {
    for (OutputView* view : views_) {
        if (view != nullptr) {
            view->hide();
            view->deleteLater();
        }
    }
    views_.clear();
}

void HostWindow::FollowOutputs() {
    if (!coversScreen_ || !isWindow() || WindowsSpanOutputs()) {
        return;
    }
    if (!followingOutputs_) {
        followingOutputs_ = true;
        // Outputs come and go, and move, while the saver runs.
        const auto follow = [this] {
            QMetaObject::invokeMethod(
                this, [this] { FollowOutputs(); }, Qt::QueuedConnection);
        };
        connect(qGuiApp, &QGuiApplication::screenAdded, this, follow);
        connect(qGuiApp, &QGuiApplication::screenRemoved, this, follow);
        connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, follow);
        for (QScreen* screen : QGuiApplication::screens()) {
            connect(screen, &QScreen::geometryChanged, this, follow);
        }
        connect(qGuiApp, &QGuiApplication::screenAdded, this, [this, follow](QScreen* screen) {
            connect(screen, &QScreen::geometryChanged, this, follow);
        });
    }
    QScreen* primary = QGuiApplication::primaryScreen();
    if (primary == nullptr) {
        return;
    }
    // The primary output first: it is the window's own.
    std::vector<QScreen*> screens{primary};
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen != primary) {
            screens.push_back(screen);
        }
    }
    const auto device = [](const QRect& r) {
        return PixelRect{ToDevice(r.x()), ToDevice(r.y()), ToDevice(r.width()),
                         ToDevice(r.height())};
    };
    std::vector<PixelRect> outputs;
    for (QScreen* screen : screens) {
        outputs.push_back(device(screen->geometry()));
    }
    // The surface spans the desktop, every output of it.
    const QRect desktop = DesktopGeometry();
    ResizeSurfaceWindow(window_, ToDevice(desktop.width()), ToDevice(desktop.height()));
    const std::vector<OutputPart> parts = OutputParts(device(desktop), outputs);

    std::vector<OutputView*> kept;
    bool ownShown = false;
    for (size_t k = 0, part = 0; k < screens.size() && part < parts.size(); ++k) {
        if (!(parts[part].output == outputs[k])) {
            continue; // an output of no size
        }
        const QPoint source(parts[part].sourceX, parts[part].sourceY);
        ++part;
        if (!ownShown) {
            ownShown = true;
            MoveSource(source, &source_, &presenter_, gl_);
            winId();
            if (windowHandle() != nullptr && windowHandle()->screen() != screens[k]) {
                windowHandle()->setScreen(screens[k]);
                setGeometry(screens[k]->geometry());
                if (isVisible()) {
                    showNormal();
                }
            }
            if (!isFullScreen() || !isVisible()) {
                setGeometry(screens[k]->geometry());
                showFullScreen();
            }
            update();
            continue;
        }
        // A view already on this output keeps its surface; the others are made anew.
        OutputView* view = nullptr;
        for (OutputView*& candidate : views_) {
            if (candidate != nullptr && candidate->Output() == screens[k]) {
                view = candidate;
                candidate = nullptr;
                break;
            }
        }
        if (view == nullptr) {
            view = new OutputView(this);
        }
        view->Place(screens[k], source);
        kept.push_back(view);
    }
    DropViews(); // the views of outputs gone (those kept were taken out)
    views_ = kept;
}
