// The covering window's side of its views on the outputs that it cannot reach itself
// (output_views.h): made, placed and dropped as the outputs come, go or move.

#include "platform/qt/host_window.h"

#include "platform/core/display_driver.h"
#include "platform/core/window_system.h"
#include "platform/qt/output_views.h"
#include "platform/qt/qt_platform.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

HostWindow::~HostWindow() {
    // The presenters go while this is still a HostWindow: the graphics processor's window
    // among them is sent events by Qt as it goes, which it hands to this window.
    lock_.reset(); // unlocks: the saver ends
    frames_.reset();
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
    if (lock_) {
        // The lock's surfaces follow the outputs themselves, over the surface as it is:
        // making it anew for a new output would black out the picture on every output.
        return;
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
            if (MoveSource(source, &source_, &presenter_, nullptr) && frames_) {
                frames_->SourceMoved(source);
            }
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
