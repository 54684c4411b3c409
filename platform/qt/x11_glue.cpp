// What the Qt driver gives the X11 driver (x11_given.h): a socket watched and a timer run
// on Qt's event loop, the frames counted, the graphics processor's presenter on an X
// window; and module mode opened with the application's start. Built with the X11
// driver only (without it, without_x11.cpp).

#include "platform/host_window.h"
#include "platform/qt/gl_presenter.h"
#include "platform/qt/host_window.h"
#include "platform/qt/present_report.h"
#include "platform/qt/qt_platform.h"
#include "platform/qt/x11_driver.h"
#include "platform/qt/x11_given.h"

#include <QGuiApplication>

#include <QSocketNotifier>
#include <QTimer>

#include <utility>

namespace {

class SocketWatch : public X11Watch {
  public:
    SocketWatch(int socket, std::function<void()> readable)
        : notifier_(socket, QSocketNotifier::Read) {
        QObject::connect(&notifier_, &QSocketNotifier::activated, std::move(readable));
    }

  private:
    QSocketNotifier notifier_;
};

class EventTimer : public X11Timer {
  public:
    EventTimer(int intervalMs, std::function<void()> due) {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(intervalMs);
        QObject::connect(&timer_, &QTimer::timeout, std::move(due));
    }
    void Start() override { timer_.start(); }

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
    services.timer = [](int intervalMs, std::function<void()> due) {
        return std::unique_ptr<X11Timer>(new EventTimer(intervalMs, std::move(due)));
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
