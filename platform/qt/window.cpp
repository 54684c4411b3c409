// The native side of windows: the widgets of window records, made, shown, enabled,
// activated, focused and placed as the window manager (platform/core/window_manager.cpp)
// asks, and the screens as Qt reports them.

#include "platform/window.h"

#include "platform/core/window_driver.h"
#include "platform/core/window_system.h"
#include "platform/qt/ansi_text.h"
#include "platform/qt/host_window.h"
#include "platform/qt/placement.h"
#include "platform/qt/qt_platform.h"
#include "platform/qt/x11_lock.h"

#include <QApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QScreen>
#include <QTimer>
#include <QVariant>
#include <QWidget>

#include <cmath>

namespace {

const char* const kHandleProperty = "plimora.hwnd";

// A rectangle in Qt's global coordinates, in screen coordinates.
RECT ToRect(const QRect& logical) {
    QPoint topLeft = ScreenFromGlobal(logical.topLeft());
    QPoint bottomRight =
        ScreenFromGlobal(logical.topLeft() + QPoint(logical.width(), logical.height()));
    RECT r;
    r.left = int16_t(topLeft.x());
    r.top = int16_t(topLeft.y());
    r.right = int16_t(bottomRight.x());
    r.bottom = int16_t(bottomRight.y());
    return r;
}

} // namespace

// ---- widgets and handles ----

double DeviceRatio() {
    EnsureApplication();
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->devicePixelRatio() : 1.0;
}

int ToDevice(double logical) {
    return int(std::lround(logical * DeviceRatio()));
}
double FromDevice(int device) {
    return device / DeviceRatio();
}
QSize DeviceSize(const QWidget* widget) {
    const double ratio = widget->devicePixelRatioF();
    return QSize(int(std::lround(widget->width() * ratio)),
                 int(std::lround(widget->height() * ratio)));
}

QWidget* WidgetOf(HWND window) {
    return static_cast<QWidget*>(NativeWindowOf(window));
}

void TieWidget(QWidget* widget, HWND window) {
    widget->setProperty(kHandleProperty, QVariant::fromValue(reinterpret_cast<quintptr>(window)));
}

HWND HandleOf(const QWidget* widget) {
    for (; widget != nullptr; widget = widget->parentWidget()) {
        QVariant v = widget->property(kHandleProperty);
        if (v.isValid()) {
            HWND window = reinterpret_cast<HWND>(v.value<quintptr>());
            return IsLiveWindow(window) ? window : nullptr;
        }
    }
    return nullptr;
}

void FollowQtFocus() {
    static bool following = false;
    if (following || qApp == nullptr) {
        return;
    }
    following = true;
    // The user moves the focus too (a click into a field): the window manager hears of
    // it, and decides whether its focus follows.
    QObject::connect(qApp, &QApplication::focusChanged, qApp,
                     [](QWidget*, QWidget* now) { NativeFocusChanged(HandleOf(now)); });
}

// ---- the native windows ----

namespace {

// The widget that hosts a window of this program, placed and styled as created.
void MakeHostWidget(HWND window, const WNDCLASS& windowClass, int x, int y, int width, int height,
                    bool placedByWindowManager, bool coversScreen) {
    EnsureApplication();
    FollowQtFocus();
    WindowFacts facts;
    if (!ReadWindowFacts(window, &facts)) {
        return;
    }
    const DWORD style = facts.style;
    const DWORD exStyle = facts.exStyle;
    const bool child = (style & WS_CHILD) != 0;
    auto* host = new HostWindow(window, child ? WidgetOf(facts.parent) : nullptr);
    SetNativeWindow(window, host);
    Qt::WindowFlags flags = child ? Qt::Widget : Qt::Window;
    if (!child && (style & WS_POPUP) != 0) {
        flags |= Qt::FramelessWindowHint;
    }
    if ((exStyle & WS_EX_TOPMOST) != 0) {
        flags |= Qt::WindowStaysOnTopHint;
    }
    host->SetCoversScreen(coversScreen);
    // On an X server the covering window is the saver's lock: no window manager may
    // minimise, move, resize, close it or send it to another desktop.
    if (host->CoversScreen() && LockingDisplay()) {
        flags |= Qt::X11BypassWindowManagerHint;
    }
    host->setWindowFlags(flags);
    host->setWindowTitle(FromAnsi(facts.title));
    // A top-level window is placed in screen coordinates, a child in its parent's client
    // area.
    QPoint position =
        child ? QPoint(int(FromDevice(x)), int(FromDevice(y))) : GlobalFromScreen(x, y);
    const int logicalWidth = int(std::ceil(FromDevice(width)));
    const int logicalHeight = int(std::ceil(FromDevice(height)));
    if (placedByWindowManager) {
        host->resize(logicalWidth, logicalHeight);
    } else {
        host->setGeometry(position.x(), position.y(), logicalWidth, logicalHeight);
    }
    host->setEnabled(facts.enabled);
    if (windowClass.hIcon != nullptr) {
        host->setWindowIcon(QIcon(IconPixmap(windowClass.hIcon)));
    }
    // A class without a cursor shows none over its windows until the procedure sets one.
    if (windowClass.hCursor == nullptr) {
        host->setCursor(Qt::BlankCursor);
    }
}

HostWindow* HostOf(HWND window) {
    return qobject_cast<HostWindow*>(WidgetOf(window));
}

void ReleaseInput(HWND window) {
    if (HostWindow* host = HostOf(window)) {
        host->ReleaseInput();
    }
}

void RetireWindow(HWND window, bool withParent) {
    WindowFacts facts;
    if (!ReadWindowFacts(window, &facts)) {
        return;
    }
    if (facts.foreign) {
        CloseHostWindow(window);
    }
    if (!withParent) {
        RetireWidget(WidgetOf(window));
    }
}

void ShowNative(HWND window, bool show, bool raise) {
    QWidget* widget = WidgetOf(window);
    if (widget == nullptr) {
        return;
    }
    if (!show) {
        widget->hide();
    } else if (auto* host = qobject_cast<HostWindow*>(widget)) {
        host->ShowHosted(raise);
    } else {
        widget->show();
        if (raise) {
            widget->raise();
            widget->activateWindow();
        }
    }
}

void EnableNative(HWND window, const EnableChange& change) {
    QWidget* widget = WidgetOf(window);
    if (widget == nullptr) {
        return;
    }
    if (change.looksIt) {
        widget->setEnabled(change.enabled);
    }
    // On an X server the lock holds the pointer for the saver, whatever is enabled.
    auto* host = qobject_cast<HostWindow*>(widget);
    if (host == nullptr || LockingDisplay()) {
        return;
    }
    if (change.pointer == EnableChange::Pointer::Grabbed) {
        host->GrabInput();
    } else if (change.pointer == EnableChange::Pointer::Released) {
        host->releaseMouse();
    }
}

void ActivateNative(HWND window) {
    QWidget* widget = WidgetOf(window);
    if (widget != nullptr && widget->isVisible()) {
        widget->raise();
        widget->activateWindow();
    }
}

// Once Qt has finished moving the activation, the window takes it back, if the window
// manager still lets it and Qt has not already given it back.
void RetakeActivation(HWND window) {
    QWidget* widget = WidgetOf(window);
    if (widget == nullptr) {
        return;
    }
    QTimer::singleShot(0, widget, [window] {
        QWidget* w = WidgetOf(window);
        if (w == nullptr || !MayTakeActivationBack(window) || !w->isVisible() ||
            QApplication::activeWindow() == w) {
            return;
        }
        w->raise();
        w->activateWindow();
    });
}

void FocusNative(HWND window, bool activate) {
    QWidget* widget = WidgetOf(window);
    if (widget == nullptr) {
        return;
    }
    if (activate && widget->isWindow()) {
        widget->activateWindow();
    }
    widget->setFocus(Qt::OtherFocusReason);
}

// A window of the program framed as a top-level window will be: its owner's.
const QWidget* FramedLike(HWND window) {
    return WidgetOf(GetWindow(window, GW_OWNER));
}

bool NativeRect(HWND window, RECT* rect) {
    QWidget* widget = WidgetOf(window);
    if (widget == nullptr) {
        return false;
    }
    if (widget->isWindow()) {
        // The outer rectangle, frame included even before the window manager frames the
        // window as it maps it: a dialog centres itself over its owner before it shows.
        *rect = ToRect(FrameRect(widget, FramedLike(window)));
    } else {
        *rect = ToRect(QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()));
    }
    return true;
}

bool MoveNative(HWND window, int x, int y, int width, int height) {
    QWidget* widget = WidgetOf(window);
    if (widget == nullptr) {
        return false;
    }
    QSize size(int(FromDevice(width)), int(FromDevice(height)));
    if (widget->isWindow()) {
        // The rectangle is the outer one: the frame's corner goes there, and the client
        // keeps what the frame leaves.
        const QWidget* like = FramedLike(window);
        QSize client = InsideOf(widget, size, like);
        if (widget->minimumSize() == widget->maximumSize()) {
            widget->setFixedSize(client); // a modal frame: fixed for the user, not the program
        } else {
            widget->resize(client);
        }
        MoveFrameTo(widget, GlobalFromScreen(x, y), like);
        LockPlaced(window);
    } else {
        widget->setGeometry(QRect(QPoint(int(FromDevice(x)), int(FromDevice(y))), size));
    }
    return true;
}

void Screens(ScreenLayout* layout) {
    const QRect primary = PrimaryScreenGeometry();
    const QRect desktop = DesktopGeometry();
    const QPoint desktopOrigin = ScreenFromGlobal(desktop.topLeft());
    layout->primaryWidth = ToDevice(primary.width());
    layout->primaryHeight = ToDevice(primary.height());
    layout->desktopX = desktopOrigin.x();
    layout->desktopY = desktopOrigin.y();
    layout->desktopWidth = ToDevice(desktop.width());
    layout->desktopHeight = ToDevice(desktop.height());
    layout->deviceRatio = DeviceRatio();
}

void ShowCloseGreying(HWND window) {
    WindowFacts facts;
    QWidget* widget = WidgetOf(window);
    if (!ReadWindowFacts(window, &facts) || widget == nullptr) {
        return;
    }
    if (PartOfLock(window)) {
        widget->update(); // the layer draws its Close box
        return;
    }
    bool visible = widget->isVisible();
    widget->setWindowFlag(Qt::WindowCloseButtonHint, !facts.closeGrayed);
    if (visible) {
        widget->show(); // changing the flags hides a shown window
    }
}

} // namespace

void AddNativeWindows(WindowDriver& driver) {
    driver.makeWindow = &MakeHostWidget;
    driver.releaseInput = &ReleaseInput;
    driver.retireWindow = &RetireWindow;
    driver.showWindow = &ShowNative;
    driver.presentInHost = &PresentInHostWindow;
    driver.enableChanged = &EnableNative;
    driver.activateWindow = &ActivateNative;
    driver.retakeActivation = &RetakeActivation;
    driver.focusWindow = &FocusNative;
    driver.windowRect = &NativeRect;
    driver.moveWindow = &MoveNative;
    driver.screens = &Screens;
    driver.closeGreyingChanged = &ShowCloseGreying;
}
