// The saver's lock on an X server, kept by a short watch over the display:
// - the keyboard and the pointer are grabbed for the saver window the whole time, prompt
//   included. The keyboard grab sends every key to the saver window, and the queue routes
//   it to the window with the focus; the pointer grab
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
// As a locker's drawing (platform/locker_link.h) the locker holds the grabs and keeps its
// cover on top: the windows of the lock are kept inside the cover, in their order, and no
// grab is asked for, nor any timed look taken; the looks follow the changes inside the
// cover and of its size alone.
// A look is taken as soon as anything changes among the root window's children (a
// window mapped, raised, moved, unmapped, reparented or destroyed), which a connection
// of the lock's own hears of: a window that another program maps or raises over the
// saver is covered again at once. A slower watch takes the looks besides: a grab asked
// for again, the focus, the desktop's size.

#include "platform/core/window_system.h"
#include "platform/locker_link.h"
#include "platform/message_loop.h"
#include "platform/messages.h"
#include "platform/window.h"
#include "platform/x11/x11_driver.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include <X11/Xlib.h>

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
// After a change, a second look once the toolkit has heard of it too.
constexpr int kSettleLookMs = 30;
constexpr long kPointerEvents =
    ButtonPressMask | ButtonReleaseMask | PointerMotionMask | EnterWindowMask | LeaveWindowMask;

using Clock = std::chrono::steady_clock;

const X11Given& Given() {
    return GivenX11();
}

Display* XDisplay() {
    return static_cast<Display*>(Given().display());
}

int64_t MsSince(Clock::time_point since) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count();
}

// Qt's rectangles' rules, on the lock's: whether `inner` lies inside `outer`, and `place`
// moved to have its centre at the centre of `around`.
bool Contains(const X11Place& outer, const X11Place& inner) {
    if ((outer.width == 0 && outer.height == 0) || (inner.width == 0 && inner.height == 0)) {
        return false;
    }
    return inner.x >= outer.x && inner.x + inner.width <= outer.x + outer.width &&
           inner.y >= outer.y && inner.y + inner.height <= outer.y + outer.height;
}
void MoveCentre(X11Place* place, const X11Place& around) {
    const int centreX = int((int64_t(around.x) + around.x + around.width - 1) / 2);
    const int centreY = int((int64_t(around.y) + around.y + around.height - 1) / 2);
    place->x = centreX - (place->width - 1) / 2;
    place->y = centreY - (place->height - 1) / 2;
}

// Whether the X server is a Wayland compositor's (XWayland): it offers its own extension
// (from Xwayland 23 on), or its screens are named after it.
bool OnXWayland(Display* display) {
    int opcode = 0, event = 0, error = 0;
    if (display != nullptr && XQueryExtension(display, "XWAYLAND", &opcode, &event, &error)) {
        return true;
    }
    return Given().screensOfXWayland();
}

class ScreenLock {
  public:
    explicit ScreenLock(HWND saver)
        : saver_(saver), onXWayland_(OnXWayland(XDisplay())),
          drawing_(DrawingForLocker() && LockerCover() != 0),
          watch_(Given().timer(kWatchIntervalMs, false, false, [this] { Look(); })),
          changeLook_(Given().timer(0, false, true, [this] { Look(); })),
          settleLook_(Given().timer(kSettleLookMs, false, true, [this] { Look(); })) {
        if (drawing_) {
            X11StartDrawingLink(saver);
        } else {
            watch_->Start();
        }
        HearChanges();
        Look();
    }
    ~ScreenLock() {
        changes_.reset();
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
    void Placed(HWND dialog, const X11Place& where) { placed_[dialog] = where; }

  private:
    void HearChanges();
    void StopWatching();
    void Changed();
    void Look();
    bool KeepSaverWindow(Display* display, const X11LockWindow& host);
    void FollowDesktop(X11LockWindow* host);
    void ForgetGoneDialogs();
    std::vector<Window> OurWindows(Display* display, const X11LockWindow& host,
                                   std::vector<X11LockWindow>* dialogs);
    void KeepOnTop(Display* display, const std::vector<Window>& ours, const X11LockWindow& host,
                   const std::vector<X11LockWindow>& dialogs) const;
    void KeepFocus(Display* display, const std::vector<Window>& ours) const;
    static void KeepGrabs(Display* display, HWND saver, const std::vector<Window>& ours);
    std::vector<X11LockWindow> LockDialogs();

    // Where the windows of the lock lie: the root window, or a locker's cover.
    Window Parent(Display* display) const {
        return drawing_ ? Window(LockerCover()) : DefaultRootWindow(display);
    }

    HWND saver_;
    bool onXWayland_;
    bool drawing_; // a locker's drawing
    std::unique_ptr<X11Timer> watch_;
    // The lock's own connection, which selects the root window's substructure changes
    // (one client's selection on a window is its own: Qt's stays as it is), and the
    // notifier of its events.
    Display* changesDisplay_ = nullptr;
    std::unique_ptr<X11Watch> changes_;
    std::unique_ptr<X11Timer> changeLook_; // a look that a change asked for, held to the least gap
    std::unique_ptr<X11Timer> settleLook_; // the look after the cover's size changed
    std::optional<Clock::time_point> sinceLook_;
    std::optional<Clock::time_point> missing_; // since when the saver window has been missing
    bool remaking_ = false;
    std::set<HWND> closed_; // dialogs whose windows another program destroyed
    std::map<HWND, X11Place> placed_;
    // Whether the lock is still there, for what it left to the event loop.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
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
bool ScreenLock::KeepSaverWindow(Display* display, const X11LockWindow& host) {
    bool exists = false;
    const auto id = Window(host.id);
    if (Viewable(display, id, &exists)) {
        missing_.reset();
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
    if (!missing_) {
        missing_ = Clock::now();
    } else if (MsSince(*missing_) > kMostMissingMs) {
        StopWatching();
        // Ends the saver, and with it the single-saver lock.
        Given().later([saver] { DestroyWindow(saver); });
        return false;
    }
    if (!remaking_) {
        remaking_ = true;
        Given().later([this, saver, alive = std::weak_ptr<bool>(alive_)] {
            if (alive.expired()) {
                return;
            }
            remaking_ = false;
            Given().remake(saver);
        });
    }
    return false;
}

// The visible dialogs and message boxes of the lock, lowest first, but for those whose
// windows another program destroyed.
std::vector<X11LockWindow> ScreenLock::LockDialogs() {
    std::vector<X11LockWindow> dialogs = Given().lockDialogs(saver_);
    std::erase_if(
        dialogs, [this](const X11LockWindow& dialog) { return closed_.count(dialog.handle) != 0; });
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
    if (drawing_) {
        // The windows of the lock come on the root window, and live in the cover.
        XSelectInput(changesDisplay_, Parent(changesDisplay_),
                     SubstructureNotifyMask | StructureNotifyMask);
    }
    XFlush(changesDisplay_);
    changes_ = Given().watchSocket(ConnectionNumber(changesDisplay_), [this] { Changed(); });
}

// No more looks, timed or asked for by changes.
void ScreenLock::StopWatching() {
    watch_->Stop();
    changeLook_->Stop();
    settleLook_->Stop();
    if (changes_ != nullptr) {
        changes_->SetEnabled(false);
    }
}

// Something changed among the root window's children: the events are read (what changed
// is found by the look itself) and a look is taken, at once unless one was taken within
// the least gap.
void ScreenLock::Changed() {
    while (XPending(changesDisplay_) > 0) {
        XEvent event;
        XNextEvent(changesDisplay_, &event);
        // The toolkit hears of a change after this connection does: a second look once it
        // has (a window of the lock moved or resized by another program, the cover's size).
        if (drawing_) {
            settleLook_->Start();
        }
    }
    if (changeLook_->Active()) {
        return;
    }
    const int64_t since = sinceLook_ ? MsSince(*sinceLook_) : kLeastChangeLookGapMs;
    if (since >= kLeastChangeLookGapMs) {
        Look();
    } else {
        changeLook_->StartIn(int(kLeastChangeLookGapMs - since));
    }
}

// One look at the display: the saver window kept, the desktop followed, the windows of
// the lock kept on top in their order with the focus and the grabs.
void ScreenLock::Look() {
    sinceLook_ = Clock::now();
    X11LockWindow host;
    const bool hosted = Given().saverWindow(saver_, &host);
    Display* display = XDisplay();
    if (!hosted || display == nullptr) {
        StopWatching();
        return;
    }
    const bool shown = KeepSaverWindow(display, host);
    if (!IsWindow(saver_)) {
        return;
    }
    FollowDesktop(&host);
    if (!shown) {
        XFlush(display);
        return;
    }
    ForgetGoneDialogs();
    std::vector<X11LockWindow> dialogs; // the windows of ours after the saver's
    const std::vector<Window> ours = OurWindows(display, host, &dialogs);
    KeepOnTop(display, ours, host, dialogs);
    KeepFocus(display, ours);
    if (!drawing_) {
        KeepGrabs(display, saver_, ours);
    }
    XFlush(display);
}

// The desktop may have grown or shrunk, or its monitors moved: the saver window takes its
// rectangle, and a dialog left (partly) off the smaller desktop comes back, centred on
// the primary screen as the prompt centres itself: its field must stay in sight.
void ScreenLock::FollowDesktop(X11LockWindow* host) {
    const X11Place desktop = Given().desktop();
    if (host->where == desktop) {
        return;
    }
    Given().place(saver_, desktop);
    host->where = desktop;
    ResizeSurfaceWindow(saver_, Given().toDevice(desktop.width), Given().toDevice(desktop.height));
    X11Place primary;
    const bool havePrimary = Given().primaryScreen(&primary);
    for (auto& [dialog, where] : placed_) {
        if (havePrimary && !Contains(desktop, where)) {
            MoveCentre(&where, primary);
        }
    }
}

// What is kept of dialogs that are gone is forgotten: a prompt opens at every close
// attempt, and the saver may run for days.
void ScreenLock::ForgetGoneDialogs() {
    const auto gone = [](HWND dialog) { return !IsWindow(dialog); };
    std::erase_if(placed_, [&](const auto& entry) { return gone(entry.first); });
    std::erase_if(closed_, gone);
}

// Our windows, lowest first: the saver, then its dialogs in their order (their widgets in
// `dialogs`). A dialog moved or resized by another program is put back, one unmapped is
// mapped again, one destroyed is closed.
std::vector<Window> ScreenLock::OurWindows(Display* display, const X11LockWindow& host,
                                           std::vector<X11LockWindow>* dialogs) {
    std::vector<Window> ours{Window(host.id)};
    for (X11LockWindow& dialog : LockDialogs()) {
        const HWND handle = dialog.handle;
        auto placed = placed_.find(handle);
        if (placed == placed_.end()) {
            placed_[handle] = dialog.where;
        } else if (dialog.where != placed->second) {
            Given().place(handle, placed->second);
            dialog.where = placed->second;
        }
        bool exists = false;
        const auto id = Window(dialog.id);
        // A locker's drawing: the cover is the top-level window that a dialog belongs to.
        KeepTransientFor(display, id, drawing_ ? Parent(display) : Window(host.id));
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
void ScreenLock::KeepOnTop(Display* display, const std::vector<Window>& ours,
                           const X11LockWindow& host,
                           const std::vector<X11LockWindow>& dialogs) const {
    const Window top = Parent(display);
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    bool restack = false;
    if (XQueryTree(display, top, &root, &parent, &children, &count) != 0) {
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
                const X11Place& at = k == 0 ? host.where : dialogs[k - 1].where;
                XReparentWindow(display, ours[k], top, at.x, at.y);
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
void ScreenLock::KeepGrabs(Display* display, HWND saver, const std::vector<Window>& ours) {
    Given().grabKeyboard(saver); // Qt hands every key to the saver window's widget
    XGrabKeyboard(display, ours.front(), False, GrabModeAsync, GrabModeAsync, CurrentTime);
    XGrabPointer(display, ours.front(), True, kPointerEvents, GrabModeAsync, GrabModeAsync, 0, 0,
                 CurrentTime);
}

} // namespace

void X11StartLock(HWND saver) {
    if (theLock != nullptr && theLock->Saver() == saver) {
        return;
    }
    delete theLock;
    theLock = new ScreenLock(saver);
}

HWND X11LockSaver() {
    return theLock != nullptr ? theLock->Saver() : nullptr;
}

void X11LockPlaced(HWND window, const X11Place& where) {
    if (theLock != nullptr) {
        theLock->Placed(window, where);
    }
}

void X11StopLock(HWND saver) {
    if (theLock != nullptr && theLock->Saver() == saver) {
        delete theLock;
        theLock = nullptr;
    }
}
