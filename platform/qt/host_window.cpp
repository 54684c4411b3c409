#include "platform/qt/host_window.h"

#include "platform/core/display_driver.h"
#include "platform/core/window_system.h"
#include "platform/gdi.h"
#include "platform/messages.h"
#include "platform/qt/output_views.h"
#include "platform/qt/presenter_chain.h"
#include "platform/qt/qt_platform.h"
#include "platform/qt/x11_lock.h"
#include "platform/screen_lock.h"
#include "platform/window.h"

#include <QBackingStore>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScreen>
#include <QWindow>

#include <cmath>

namespace {

// The refresh rate of a screen that reports none (or a nonsensical one): the common one.
constexpr double kAssumedRefreshRate = 60.0;

} // namespace

int RefreshIntervalMs() {
    QScreen* screen = QGuiApplication::primaryScreen();
    double rate = screen != nullptr && screen->refreshRate() > 1 ? screen->refreshRate()
                                                                 : kAssumedRefreshRate;
    return std::max(1, int(std::floor(1000.0 / rate)));
}

HostWindow::HostWindow(HWND window, QWidget* parent) : PresentedWindow(parent), window_(window) {
    TieWidget(this, window);
    setMouseTracking(true); // every movement over the window, not only while dragging
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    // Frames are checked once per refresh of the display, and painted only on change.
    refresh_.setTimerType(Qt::PreciseTimer);
    refresh_.setInterval(RefreshIntervalMs());
    connect(&refresh_, &QTimer::timeout, this, &HostWindow::CheckForNewFrame);
    frames_ =
        MakePresenterChain({this, &report_, &presenter_, &source_, &coversScreen_, &exposed_});
}

void HostWindow::ShowHosted(bool raised) {
    if (coversScreen_ && LockingDisplay()) {
        // On an X server the covering window is the lock's: past the window manager, at
        // the desktop's rectangle, which the lock keeps it at.
        show();
    } else if (coversScreen_ && !WindowsSpanOutputs() &&
               (lock_ || (lock_ = OpenWaylandLock(window_, &report_)))) {
        // The compositor's lock covers every output with a surface of its own: no window
        // of Qt's is shown, so none is raised or activated.
        FollowOutputs();
        raised = false;
    } else if (coversScreen_ && !WindowsSpanOutputs()) {
        // Each output gets a full-screen surface of its own.
        FollowOutputs();
    } else if (coversScreen_) {
        // A window over one screen is full-screen on it. A window that reaches over
        // further screens keeps its rectangle, frameless and top-most as it was made: a
        // full-screen window would cover only one of them.
        QRect primary = PrimaryScreenGeometry();
        if (primary.contains(geometry())) {
            setGeometry(primary);
            showFullScreen();
        } else {
            show();
        }
    } else {
        show();
    }
    // Raised and activated where the window manager says so (RaisedAsShown): a window
    // that covers the screen is; an ordinary one is left to the windowing system.
    if (raised) {
        raise();
        activateWindow();
    }
    // The background is erased as the window becomes visible, before any message of the
    // loop (a drawing tick among them) can reach it: the windowing system's first
    // exposure may come later, and must not wipe what was drawn meanwhile.
    EraseBackgroundOnce(window_);
    if (WindowSurface(window_) != nullptr) {
        refresh_.start();
    }
}

void HostWindow::GrabInput() {
    if (!coversScreen_ || !isVisible()) {
        return;
    }
    if (LockingDisplay()) {
        StartLock(window_); // grabs, and keeps the grabs for as long as the window lives
    } else {
        grabKeyboard(); // Qt hands every key of the program's windows to this one
        if (!WindowsSpanOutputs()) {
            ProtectFullScreenWindow(windowHandle()); // no lock: the shortcuts at least
        }
        // A compositor lends no pointer grab to a window that is no pop-up menu; the
        // pointer is the saver's anyway wherever its surfaces cover the outputs.
        if (WindowsSpanOutputs()) {
            grabMouse();
        }
    }
    // The saver covers the screen and holds the input: a start that waits for the lock
    // goes on (where the compositor holds the lock, the lock says so instead).
    ReportScreenLocked();
}

void HostWindow::ReleaseInput() {
    StopLock(window_);
    releaseKeyboard();
    releaseMouse();
}

void HostWindow::Remake() {
    // Qt's record of the old window goes with it; showing the widget makes a new one. The
    // activation that Qt moves meanwhile is no user's doing: the procedure is not told.
    remaking_ = true;
    // The frames went to the old window: they go to the new one once it is exposed.
    if (frames_) {
        frames_->WindowRemade();
    }
    setAttribute(Qt::WA_PaintOnScreen, false);
    hide();
    destroy(true, true);
    show();
    raise();
    activateWindow();
    remaking_ = false;
    exposed_ = false;
    update();
}

void HostWindow::CheckForNewFrame() {
    const EmulatedSurface* surface = WindowSurface(window_);
    if (surface == nullptr) {
        return;
    }
    if (lock_) {
        PresentOnLock(*lock_);
    } else if (frames_) {
        frames_->Present(*surface, views_);
    }
}

QPaintEngine* HostWindow::paintEngine() const {
    return frames_ && frames_->PaintsOnScreen() ? nullptr : QWidget::paintEngine();
}

namespace {

// The device that a painter on a widget reaches: the window's backing store when it paints
// for the screen, another (a picture being grabbed) otherwise.
QPaintDevice* PaintedDevice(QPainter& painter) {
    QPaintEngine* engine = painter.paintEngine();
    return engine != nullptr ? engine->paintDevice() : nullptr;
}

bool PaintsForTheScreen(QPainter& painter, QWidget* widget) {
    QBackingStore* store = widget->backingStore();
    QPaintDevice* device = PaintedDevice(painter);
    return store != nullptr && device != nullptr && device == store->paintDevice();
}

// The backing store's image, where the table's 0xFFRRGGBB pixels are its own layout.
QImage* ScreenImage(QPainter& painter, QWidget* widget) {
    if (!PaintsForTheScreen(painter, widget)) {
        return nullptr;
    }
    QPaintDevice* device = PaintedDevice(painter);
    if (device->devType() != QInternal::Image) {
        return nullptr;
    }
    auto* image = static_cast<QImage*>(device);
    switch (image->format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        return image;
    default:
        return nullptr;
    }
}

} // namespace

// The surface goes straight into the backing store's image, which the windowing system
// sends on as it is (as a shared-memory image where the display offers one); only a
// device of another pixel layout, or a picture being grabbed, gets a frame drawn onto it.
void HostWindow::paintEvent(QPaintEvent* event) {
    EraseBackgroundOnce(window_);
    // Input is grabbed once the window is on the screen, which a grab needs.
    if (!exposed_) {
        exposed_ = true;
        GrabInput();
    }
    const EmulatedSurface* surface = WindowSurface(window_);
    if (!frames_ || !frames_->Paint(event, surface)) {
        PaintPart(this, event, presenter_, source_);
    }
}

void HostWindow::PaintPart(QWidget* target, QPaintEvent* event, SurfacePresenter& presenter,
                           QPoint source) {
    const EmulatedSurface* shown = WindowSurface(window_);
    QPainter painter(target);
    if (shown == nullptr) {
        painter.fillRect(target->rect(), Qt::black);
        return;
    }
    const EmulatedSurface& surface = *shown;
    const bool forScreen = PaintsForTheScreen(painter, target);
    // Surface pixels are device pixels: only a translation and the device's scale lie
    // between the widget and the image.
    const QTransform toDevice = painter.deviceTransform();
    const QRegion region = event->region();
    // The surface in the target's device pixels, `source` at its top-left corner.
    const QRect surfaceRect = QRect(0, 0, surface.Width(), surface.Height()).translated(-source);
    const QRect deviceRect = toDevice.mapRect(QRectF(target->rect())).toAlignedRect();
    const QPoint origin = deviceRect.topLeft();
    const QRect local = deviceRect.translated(-origin);
    QImage* image = toDevice.type() <= QTransform::TxScale ? ScreenImage(painter, target) : nullptr;
    if (image != nullptr && image->rect().contains(deviceRect)) {
        if (!surfaceRect.contains(local)) {
            painter.fillRect(target->rect(), Qt::black); // the target reaches past the surface
        }
        auto* pixels = reinterpret_cast<uint32_t*>(image->bits());
        const auto rowPixels = size_t(image->bytesPerLine()) / sizeof(uint32_t);
        uint32_t* atOrigin = pixels + size_t(origin.y()) * rowPixels + size_t(origin.x());
        for (const QRect& part : region) {
            const QRect area = toDevice.mapRect(QRectF(part)).toAlignedRect().translated(-origin) &
                               surfaceRect & local;
            presenter.Convert(surface, area.translated(source), atOrigin, rowPixels, source);
        }
    } else {
        if (!surfaceRect.contains(local)) {
            painter.fillRect(target->rect(), Qt::black);
        }
        const double ratio = target->devicePixelRatioF();
        painter.drawImage(QPointF(-source.x() / ratio, -source.y() / ratio),
                          presenter.Frame(surface, ratio));
    }
    if (forScreen) {
        // A part painted again (an exposure) leaves the rest as it was on the screen.
        if ((QRegion(target->rect()) - region).isEmpty()) {
            presenter.MarkPresented(surface);
        }
        CountPresented(target, region, toDevice);
    }
}

// What goes to the display for a painted region: its device pixels inside the window.
void HostWindow::CountPresented(QWidget* target, const QRegion& region,
                                const QTransform& toDevice) {
    const QRect window = toDevice.mapRect(QRectF(target->rect())).toAlignedRect();
    uint64_t pixels = 0;
    for (const QRect& part : region) {
        const QRect area = toDevice.mapRect(QRectF(part)).toAlignedRect() & window;
        pixels += uint64_t(area.width()) * uint64_t(area.height());
    }
    // The views show the same frame on other outputs.
    report_.Count(pixels * sizeof(uint32_t), target == this);
}
