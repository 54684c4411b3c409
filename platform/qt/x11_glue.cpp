// What the Qt driver gives the X11 driver (platform/x11/x11_driver.h): a socket watched and a timer
// run on Qt's event loop, the frames counted, the graphics processor's presenter on an X window;
// and module mode opened with the application's start. Built with the X11 driver only (without it,
// without_x11.cpp).

#include "platform/host_window.h"

#include "platform/core/window_system.h"
#include "platform/qt/covering_window.h"
#include "platform/qt/gl_presenter.h"
#include "platform/qt/host_window.h"
#include "platform/qt/present_report.h"
#include "platform/qt/qt_platform.h"
#include "platform/qt/wayland_lock.h"
#include "platform/qt/x11_driver.h"
#include "platform/qt/x11_lock.h"
#include "platform/x11/x11_driver.h"

#include <QGuiApplication>
#include <QIcon>
#include <QScreen>
#include <QWidget>

#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

class SocketWatch : public X11Watch {
  public:
    SocketWatch(int socket, std::function<void()> readable)
        : notifier_(socket, QSocketNotifier::Read) {
        QObject::connect(&notifier_, &QSocketNotifier::activated, std::move(readable));
    }
    void SetEnabled(bool enabled) override { notifier_.setEnabled(enabled); }

  private:
    QSocketNotifier notifier_;
};

class EventTimer : public X11Timer {
  public:
    EventTimer(int intervalMs, bool precise, bool once, std::function<void()> due) {
        if (precise) {
            timer_.setTimerType(Qt::PreciseTimer);
        }
        timer_.setSingleShot(once);
        timer_.setInterval(intervalMs);
        QObject::connect(&timer_, &QTimer::timeout, std::move(due));
    }
    void Start() override { timer_.start(); }
    void StartIn(int intervalMs) override { timer_.start(intervalMs); }
    void Stop() override { timer_.stop(); }
    bool Active() const override { return timer_.isActive(); }

  private:
    QTimer timer_;
};

class WindowGlOutput : public X11Gl {
  public:
    explicit WindowGlOutput(std::unique_ptr<WindowGl> gl) : gl_(std::move(gl)) {}
    bool Present(const EmulatedSurface& surface) override { return gl_->Present(surface); }
    uint64_t BytesSent() const override { return gl_->BytesSent(); }

  private:
    std::unique_ptr<WindowGl> gl_;
};

void* QtX11Display() {
    auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                                   : nullptr;
    return x11 != nullptr ? static_cast<void*>(x11->display()) : nullptr;
}

X11Place PlaceOf(const QRect& rect) {
    return X11Place{rect.x(), rect.y(), rect.width(), rect.height()};
}

// The visible dialogs and message boxes of the lock, lowest first.
std::vector<X11LockWindow> LockDialogs(HWND saver) {
    std::vector<X11LockWindow> dialogs;
    for (HWND window : TopLevelWindowsBottomUp()) {
        auto* widget = static_cast<QWidget*>(NativeWindowOf(window));
        if (window == saver || !IsWindowVisible(window) || widget == nullptr ||
            CoveringOwner(window) != saver) {
            continue;
        }
        if (widget->isVisible() && widget->internalWinId() != 0) {
            dialogs.push_back(X11LockWindow{HandleOf(widget),
                                            (unsigned long)widget->internalWinId(),
                                            PlaceOf(widget->geometry())});
        }
    }
    return dialogs;
}

} // namespace

void GiveX11Services() {
    static bool given = false;
    if (given) {
        return;
    }
    given = true;
    X11Given services;
    services.watchSocket = [](int socket, std::function<void()> readable) {
        return std::unique_ptr<X11Watch>(new SocketWatch(socket, std::move(readable)));
    };
    services.timer = [](int intervalMs, bool precise, bool once, std::function<void()> due) {
        return std::unique_ptr<X11Timer>(new EventTimer(intervalMs, precise, once, std::move(due)));
    };
    services.later = [](std::function<void()> work) {
        QTimer::singleShot(0, qApp, std::move(work));
    };
    services.refreshIntervalMs = &RefreshIntervalMs;
    services.frameCounter = [](const char* presenter) {
        return std::unique_ptr<FrameCounter>(new PresentReport(presenter));
    };
    services.openGl = [](void* display, unsigned long window, unsigned long visualId,
                         bool takeSoftware, bool* software, std::string* why) {
        std::unique_ptr<WindowGl> gl =
            WindowGl::Open(display, window, visualId, takeSoftware, software, why);
        return gl != nullptr ? std::unique_ptr<X11Gl>(new WindowGlOutput(std::move(gl))) : nullptr;
    };
    services.windowlessGlIsSoftware = [] {
        std::string why;
        const std::unique_ptr<OffscreenGl> gl = OffscreenGl::Open(&why);
        return gl != nullptr && gl->Software();
    };
    services.display = [] { return QtX11Display(); };
    services.screensOfXWayland = [] {
        const QList<QScreen*> screens = QGuiApplication::screens();
        return std::any_of(screens.begin(), screens.end(), [](const QScreen* screen) {
            return screen->name().startsWith(QLatin1String("XWAYLAND"));
        });
    };
    services.saverWindow = [](HWND saver, X11LockWindow* window) {
        HostWindow* host = CoveringHost(saver);
        if (host == nullptr) {
            return false;
        }
        *window = X11LockWindow{saver, (unsigned long)host->winId(), PlaceOf(host->geometry())};
        return true;
    };
    services.lockDialogs = &LockDialogs;
    services.place = [](HWND window, const X11Place& where) {
        if (QWidget* widget = WidgetOf(window)) {
            widget->setGeometry(where.x, where.y, where.width, where.height);
        }
    };
    services.desktop = [] { return PlaceOf(DesktopGeometry()); };
    services.primaryScreen = [](X11Place* screen) {
        const QScreen* primary = QGuiApplication::primaryScreen();
        if (primary != nullptr) {
            *screen = PlaceOf(primary->geometry());
        }
        return primary != nullptr;
    };
    services.toDevice = [](int logical) { return ToDevice(logical); };
    services.grabKeyboard = [](HWND saver) {
        HostWindow* host = CoveringHost(saver);
        if (host != nullptr && QWidget::keyboardGrabber() != host) {
            host->grabKeyboard();
        }
    };
    services.remake = [](HWND saver) {
        if (HostWindow* host = CoveringHost(saver)) {
            host->Remake();
        }
    };
    GiveX11(std::move(services));
}

HWND OpenHostWindow(const char* windowId) {
    GiveX11Services();
    return X11OpenHostWindow(windowId, [] { EnsureApplication(); });
}

QSize X11RootWindowSize() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    int width = 0, height = 0;
    if (x11 != nullptr && X11RootSize(x11->display(), &width, &height)) {
        return QSize(width, height);
    }
    return QSize();
}

bool LockingDisplay() {
    return QGuiApplication::platformName() == QLatin1String("xcb") && QtX11Display() != nullptr;
}

bool PartOfLock(HWND window) {
    return (LockingDisplay() || WaylandLockOpen()) && CoveringOwner(window) != nullptr;
}

QIcon LockIcon(HWND window) {
    QWidget* host = WidgetOf(CoveringOwner(window));
    return host != nullptr ? host->windowIcon() : QIcon();
}

void StartLock(HWND saver) {
    GiveX11Services();
    if (!LockingDisplay() || CoveringHost(saver) == nullptr) {
        return;
    }
    // The disabled windows of the lock refuse their input, in place of Qt's modality.
    RefuseDisabledInput();
    X11StartLock(saver);
}

void LockPlaced(HWND window) {
    QWidget* widget = WidgetOf(window);
    if (X11LockSaver() != nullptr && widget != nullptr && widget->isWindow() &&
        CoveringOwner(window) == X11LockSaver()) {
        X11LockPlaced(window, PlaceOf(widget->geometry()));
    }
}

void StopLock(HWND saver) {
    X11StopLock(saver);
}
