// The saver's lock on an X server, kept by a short watch over the display:
// - the keyboard and the pointer are grabbed for the saver window the whole time, prompt
//   included. The keyboard grab sends every key to the saver window, and the queue routes
//   it to the window with the focus (platform/core/input_routing.h); the pointer grab
//   reports the program's own windows normally (so the prompt's buttons take clicks) and
//   everything else to the saver window. A grab that another program holds is asked for
//   again at the next look;
// - the saver window and the dialogs above it stay on top of every other window, in
//   their order, and keep the input focus of the display (except on the X server of a
//   Wayland compositor, XWayland, whose window manager keeps the focus its own way);
// - a window of the lock that another program unmaps is mapped again, one it moves,
//   resizes or puts inside a window of its own is put back; a destroyed saver
//   window is made again, and if that fails the saver ends rather than linger without a
//   window; a destroyed dialog counts as closed;
// - the saver window follows the size of the desktop.
// A look is taken as soon as anything changes among the root window's children (a
// window mapped, raised, moved, unmapped, reparented or destroyed), which a connection
// of the lock's own hears of: a window that another program maps or raises over the
// saver is covered again at once. A slower watch takes the looks besides: a grab asked
// for again, the focus, the desktop's size.

#include "platform/qt/x11_lock.h"

#include "platform/qt/covering_window.h"

#include "platform/core/input_routing.h"
#include "platform/core/window_record.h"
#include "platform/messages.h"
#include "platform/qt/host_window.h"
#include "platform/qt/qt_platform.h"
#include "platform/window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QScreen>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

// After Qt's headers: Xlib's macros (None, Bool, Status) would clash with Qt's names.
#include <X11/Xlib.h>
// Xlib's event numbers of these names would shadow Qt's event types, which this file uses.
#undef KeyPress
#undef KeyRelease

namespace {

// How often the display is looked at without a change among its windows: a grab that
// another program let go is taken within this.
constexpr int kWatchIntervalMs = 100;
// The least time between two looks that changes ask for: a program that raises its
// window again at every change (and the lock's own raising is one) costs a look per
// interval at most.
constexpr int kLeastChangeLookGapMs = 5;
// How long a saver window that cannot be made again may be missing before the saver ends.
constexpr int kMostMissingMs = 900;
constexpr long kPointerEvents =
    ButtonPressMask | ButtonReleaseMask | PointerMotionMask | EnterWindowMask | LeaveWindowMask;

Display* XDisplay() {
    auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                                   : nullptr;
    return x11 != nullptr ? x11->display() : nullptr;
}

// Whether the X server is a Wayland compositor's (XWayland): it offers its own extension
// (from Xwayland 23 on), or its screens are named after it.
bool OnXWayland(Display* display) {
    int opcode = 0, event = 0, error = 0;
    if (display != nullptr && XQueryExtension(display, "XWAYLAND", &opcode, &event, &error)) {
        return true;
    }
    const QList<QScreen*> screens = QGuiApplication::screens();
    return std::any_of(screens.begin(), screens.end(), [](const QScreen* screen) {
        return screen->name().startsWith(QLatin1String("XWAYLAND"));
    });
}

class ScreenLock : public QObject {
  public:
    explicit ScreenLock(HWND saver) : saver_(saver), onXWayland_(OnXWayland(XDisplay())) {
        watch_.setInterval(kWatchIntervalMs);
        QObject::connect(&watch_, &QTimer::timeout, this, [this] { Look(); });
        watch_.start();
        changeLook_.setSingleShot(true);
        QObject::connect(&changeLook_, &QTimer::timeout, this, [this] { Look(); });
        HearChanges();
        RefuseDisabledInput();
        Look();
    }
    ~ScreenLock() override {
        delete changes_;
        if (changesDisplay_ != nullptr) {
            XCloseDisplay(changesDisplay_);
        }
        if (Display* display = XDisplay()) {
            XUngrabPointer(display, CurrentTime);
            XUngrabKeyboard(display, CurrentTime);
            XFlush(display);
        }
    }
    HWND Saver() const { return saver_; }
    // Where the layer put a dialog of the lock: where it stays whatever others ask.
    void Placed(HWND dialog, const QRect& where) { placed_[dialog] = where; }

  private:
    void HearChanges();
    void StopWatching();
    void Changed();
    void Look();
    bool KeepSaverWindow(Display* display, HostWindow* host);
    void FollowDesktop(HostWindow* host);
    void ForgetGoneDialogs();
    std::vector<Window> OurWindows(Display* display, HostWindow* host,
                                   std::vector<QWidget*>* dialogs);
    static void KeepOnTop(Display* display, const std::vector<Window>& ours, HostWindow* host,
                          const std::vector<QWidget*>& dialogs);
    void KeepFocus(Display* display, const std::vector<Window>& ours) const;
    static void KeepGrabs(Display* display, HostWindow* host, const std::vector<Window>& ours);
    std::vector<QWidget*> LockDialogs();

    HWND saver_;
    bool onXWayland_;
    QTimer watch_;
    // The lock's own connection, which selects the root window's substructure changes
    // (one client's selection on a window is its own: Qt's stays as it is), and the
    // notifier of its events.
    Display* changesDisplay_ = nullptr;
    QSocketNotifier* changes_ = nullptr;
    QTimer changeLook_; // a look that a change asked for, held to the least gap
    QElapsedTimer sinceLook_;
    QElapsedTimer missing_; // since when the saver window has been missing
    bool remaking_ = false;
    std::set<HWND> closed_; // dialogs whose windows another program destroyed
    std::map<HWND, QRect> placed_;
};

ScreenLock* theLock = nullptr;

bool Viewable(Display* display, Window window, bool* exists = nullptr) {
    XWindowAttributes attributes;
    const bool found = XGetWindowAttributes(display, window, &attributes) != 0;
    if (exists != nullptr) {
        *exists = found;
    }
    return found && attributes.map_state == IsViewable;
}

// A dialog of the lock is marked as the saver window's, whatever Qt wrote when it showed
// it (Qt writes the mark only for windows of a dialog's type, and removes it otherwise).
// An X server's window manager leaves windows of the lock alone; a Wayland compositor
// that runs the X server (XWayland) gives its keyboard, when a dialog of the lock goes,
// to the window it is marked for, and without the mark to none of the X server's
// windows: the keys would reach nothing until the pointer moved.
void KeepTransientFor(Display* display, Window dialog, Window saver) {
    Window marked = 0;
    if (XGetTransientForHint(display, dialog, &marked) == 0 || marked != saver) {
        XSetTransientForHint(display, dialog, saver);
    }
}

// The saver window is there and mapped, or made and mapped again; false when it is not
// there at this look.
bool ScreenLock::KeepSaverWindow(Display* display, HostWindow* host) {
    bool exists = false;
    const auto id = Window(host->winId());
    if (Viewable(display, id, &exists)) {
        missing_.invalidate();
        return true;
    }
    if (exists) {
        XMapRaised(display, id); // unmapped by another program
        return false;
    }
    // Destroyed by another program: made anew, and grabbed at a later look once mapped.
    // Both happen once this look is over: they reach the window's procedure, which may
    // open the prompt and its modal loop, and the looks must go on meanwhile.
    const HWND saver = saver_;
    if (!missing_.isValid()) {
        missing_.start();
    } else if (missing_.elapsed() > kMostMissingMs) {
        StopWatching();
        // Ends the saver, and with it the single-saver lock.
        QTimer::singleShot(0, qApp, [saver] { DestroyWindow(saver); });
        return false;
    }
    if (!remaking_) {
        remaking_ = true;
        QTimer::singleShot(0, this, [this, saver] {
            remaking_ = false;
            if (HostWindow* h = CoveringHost(saver)) {
                h->Remake();
            }
        });
    }
    return false;
}

// The visible dialogs and message boxes of the lock, lowest first.
std::vector<QWidget*> ScreenLock::LockDialogs() {
    std::vector<WindowRecord*> records;
    ForEachWindowRecord([&](WindowRecord& record) {
        if (record.parent == nullptr && record.handle != saver_ && record.visible &&
            !record.destroying && record.host != nullptr &&
            CoveringOwner(record.handle) == saver_ && closed_.count(record.handle) == 0) {
            records.push_back(&record);
        }
    });
    std::sort(records.begin(), records.end(),
              [](const WindowRecord* a, const WindowRecord* b) { return a->zOrder < b->zOrder; });
    std::vector<QWidget*> dialogs;
    for (WindowRecord* record : records) {
        auto* widget = static_cast<QWidget*>(record->host);
        if (widget->isVisible() && widget->internalWinId() != 0) {
            dialogs.push_back(widget);
        }
    }
    return dialogs;
}

// Opens the lock's own connection to the display and selects the changes among the root
// window's children. Without it (the display refuses another client) the watch alone
// takes the looks.
void ScreenLock::HearChanges() {
    Display* display = XDisplay();
    changesDisplay_ = display != nullptr ? XOpenDisplay(DisplayString(display)) : nullptr;
    if (changesDisplay_ == nullptr) {
        return;
    }
    XSelectInput(changesDisplay_, DefaultRootWindow(changesDisplay_), SubstructureNotifyMask);
    XFlush(changesDisplay_);
    changes_ = new QSocketNotifier(ConnectionNumber(changesDisplay_), QSocketNotifier::Read);
    QObject::connect(changes_, &QSocketNotifier::activated, this, [this] { Changed(); });
}

// No more looks, timed or asked for by changes.
void ScreenLock::StopWatching() {
    watch_.stop();
    changeLook_.stop();
    if (changes_ != nullptr) {
        changes_->setEnabled(false);
    }
}

// Something changed among the root window's children: the events are read (what changed
// is found by the look itself) and a look is taken, at once unless one was taken within
// the least gap.
void ScreenLock::Changed() {
    while (XPending(changesDisplay_) > 0) {
        XEvent event;
        XNextEvent(changesDisplay_, &event);
    }
    if (changeLook_.isActive()) {
        return;
    }
    const qint64 since = sinceLook_.isValid() ? sinceLook_.elapsed() : kLeastChangeLookGapMs;
    if (since >= kLeastChangeLookGapMs) {
        Look();
    } else {
        changeLook_.start(int(kLeastChangeLookGapMs - since));
    }
}

// One look at the display: the saver window kept, the desktop followed, the windows of
// the lock kept on top in their order with the focus and the grabs.
void ScreenLock::Look() {
    sinceLook_.start();
    HostWindow* host = CoveringHost(saver_);
    Display* display = XDisplay();
    if (host == nullptr || display == nullptr) {
        StopWatching();
        return;
    }
    const bool shown = KeepSaverWindow(display, host);
    if (FindWindowRecord(saver_) == nullptr) {
        return;
    }
    FollowDesktop(host);
    if (!shown) {
        XFlush(display);
        return;
    }
    ForgetGoneDialogs();
    std::vector<QWidget*> dialogs; // the widgets of ours after the saver's
    const std::vector<Window> ours = OurWindows(display, host, &dialogs);
    KeepOnTop(display, ours, host, dialogs);
    KeepFocus(display, ours);
    KeepGrabs(display, host, ours);
    XFlush(display);
}

// The desktop may have grown or shrunk, or its monitors moved: the saver window takes its
// rectangle, and a dialog left (partly) off the smaller desktop comes back, centred on
// the primary screen as the prompt centres itself: its field must stay in sight.
void ScreenLock::FollowDesktop(HostWindow* host) {
    const QRect desktop = DesktopGeometry();
    if (host->geometry() == desktop) {
        return;
    }
    host->setGeometry(desktop);
    ResizeSurfaceWindow(saver_, ToDevice(desktop.width()), ToDevice(desktop.height()));
    const QScreen* primary = QGuiApplication::primaryScreen();
    for (auto& [dialog, where] : placed_) {
        if (primary != nullptr && !desktop.contains(where)) {
            where.moveCenter(primary->geometry().center());
        }
    }
}

// What is kept of dialogs that are gone is forgotten: a prompt opens at every close
// attempt, and the saver may run for days.
void ScreenLock::ForgetGoneDialogs() {
    const auto gone = [](HWND dialog) { return FindWindowRecord(dialog) == nullptr; };
    std::erase_if(placed_, [&](const auto& entry) { return gone(entry.first); });
    std::erase_if(closed_, gone);
}

// Our windows, lowest first: the saver, then its dialogs in their order (their widgets in
// `dialogs`). A dialog moved or resized by another program is put back, one unmapped is
// mapped again, one destroyed is closed.
std::vector<Window> ScreenLock::OurWindows(Display* display, HostWindow* host,
                                           std::vector<QWidget*>* dialogs) {
    std::vector<Window> ours{Window(host->winId())};
    for (QWidget* dialog : LockDialogs()) {
        const HWND handle = HandleOf(dialog);
        auto placed = placed_.find(handle);
        if (placed == placed_.end()) {
            placed_[handle] = dialog->geometry();
        } else if (dialog->geometry() != placed->second) {
            dialog->setGeometry(placed->second);
        }
        bool exists = false;
        const auto id = Window(dialog->internalWinId());
        KeepTransientFor(display, id, Window(host->winId()));
        if (Viewable(display, id, &exists)) {
            ours.push_back(id);
            dialogs->push_back(dialog);
        } else if (exists) {
            XMapRaised(display, id);
            ours.push_back(id);
            dialogs->push_back(dialog);
        } else if (handle != nullptr) {
            // Another program destroyed it: a close request, which a dialog takes as
            // Cancel; the saver goes on.
            closed_.insert(handle);
            PostMessage(handle, WM_CLOSE, 0, 0);
        }
    }
    return ours;
}

// On top of everything, in that order: nothing viewable of another program's above the
// saver window. One of ours that another program put inside a window of its own goes
// back to the root, where it was.
void ScreenLock::KeepOnTop(Display* display, const std::vector<Window>& ours, HostWindow* host,
                           const std::vector<QWidget*>& dialogs) {
    Window root = DefaultRootWindow(display), parent = 0, *children = nullptr;
    unsigned int count = 0;
    bool restack = false;
    if (XQueryTree(display, root, &root, &parent, &children, &count) != 0) {
        size_t next = 0; // the next of ours expected in the order
        for (unsigned int i = 0; i < count && !restack; ++i) {
            auto it = std::find(ours.begin(), ours.end(), children[i]);
            if (it != ours.end()) {
                restack = size_t(it - ours.begin()) != next;
                ++next;
            } else if (next > 0 && Viewable(display, children[i])) {
                restack = true;
            }
        }
        restack = restack || next != ours.size();
        for (size_t k = 0; k < ours.size(); ++k) {
            if (std::find(children, children + count, ours[k]) == children + count) {
                const QWidget* widget = k == 0 ? host : dialogs[k - 1];
                const QPoint at = widget->geometry().topLeft();
                XReparentWindow(display, ours[k], root, at.x(), at.y());
            }
        }
        if (children != nullptr) {
            XFree(children);
        }
    }
    if (restack) {
        for (Window id : ours) {
            XRaiseWindow(display, id);
        }
    }
}

// The input focus of the display stays with the topmost of ours. Not through XWayland:
// there the compositor decides which of the X server's windows gets its keyboard, and its
// window manager puts back at once any focus that it did not give (none, as it gives none
// to windows that bypass it): the focus would change hands at every look, Qt would see our
// windows lose and take the focus again and again, and a key typed meanwhile could reach
// the saver window rather than the prompt. The keyboard grab sends every key to the saver
// window all the same.
void ScreenLock::KeepFocus(Display* display, const std::vector<Window>& ours) const {
    if (onXWayland_) {
        return;
    }
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    if (std::find(ours.begin(), ours.end(), focus) == ours.end()) {
        XSetInputFocus(display, ours.back(), RevertToParent, CurrentTime);
    }
}

// The grabs, taken again at every look: a grab already held is kept as it is, one lost
// (its window unmapped) or refused (another program holds it) is asked for anew.
void ScreenLock::KeepGrabs(Display* display, HostWindow* host, const std::vector<Window>& ours) {
    if (QWidget::keyboardGrabber() != host) {
        host->grabKeyboard(); // Qt hands every key to the saver window's widget
    }
    XGrabKeyboard(display, ours.front(), False, GrabModeAsync, GrabModeAsync, CurrentTime);
    XGrabPointer(display, ours.front(), True, kPointerEvents, GrabModeAsync, GrabModeAsync, 0, 0,
                 CurrentTime);
}

} // namespace

bool LockingDisplay() {
    return QGuiApplication::platformName() == QLatin1String("xcb") && XDisplay() != nullptr;
}

bool PartOfLock(HWND window) {
    return LockingDisplay() && CoveringOwner(window) != nullptr;
}

QIcon LockIcon(HWND window) {
    QWidget* host = WidgetOf(CoveringOwner(window));
    return host != nullptr ? host->windowIcon() : QIcon();
}

void StartLock(HWND saver) {
    if (!LockingDisplay() || CoveringHost(saver) == nullptr ||
        (theLock != nullptr && theLock->Saver() == saver)) {
        return;
    }
    delete theLock;
    theLock = new ScreenLock(saver);
}

void LockPlaced(HWND window) {
    QWidget* widget = WidgetOf(window);
    if (theLock != nullptr && widget != nullptr && widget->isWindow() &&
        CoveringOwner(window) == theLock->Saver()) {
        theLock->Placed(window, widget->geometry());
    }
}

void StopLock(HWND saver) {
    if (theLock != nullptr && theLock->Saver() == saver) {
        delete theLock;
        theLock = nullptr;
    }
}
