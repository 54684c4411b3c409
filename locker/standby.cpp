/*
 * Keeps a black window stacked directly under the cover, on a connection of its own. Open
 * connects, chooses the parent window, asks for screen changes and has Make create the window.
 * Handle then drains the events and repairs what they report: it resizes, maps, remakes or, after
 * a lost connection, opens everything again. The cover last given is remembered in cover_, so that
 * each repair can restack beneath it.
 */
#include "locker/standby.h"

#include "locker/connection.h"

#include <X11/extensions/Xcomposite.h>
#include <X11/extensions/Xrandr.h>

namespace {

// Keys, clicks and moves stop at the window (no other window hears them), and its own
// changes and exposures are heard.
constexpr long kStandbyEvents = KeyPressMask | KeyReleaseMask | ButtonPressMask |
                                ButtonReleaseMask | PointerMotionMask | StructureNotifyMask |
                                ExposureMask;

} // namespace

Standby::~Standby() {
    Close();
}

void Standby::Close() {
    if (display_ == nullptr) {
        return;
    }
    // On a lost connection the server has already dropped its windows, so no requests are sent and
    // only Xlib's own side is released.
    if (!lost_) {
        if (window_ != 0) {
            XDestroyWindow(display_, window_);
        }
        if (overlay_ != 0) {
            XCompositeReleaseOverlayWindow(display_, root_);
        }
    }
    XCloseDisplay(display_);
    display_ = nullptr;
    window_ = overlay_ = 0;
}

bool Standby::Open(Window cover) {
    cover_ = cover;
    Close();
    display_ = OpenConnection(&lost_);
    if (display_ == nullptr) {
        return false;
    }
    root_ = DefaultRootWindow(display_);
    int event = 0, error = 0, major = 0, minor = 0;
    // The cover's parent: the overlay, where the server offers it.
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display_, cover_, &root, &parent, &children, &count) != 0) {
        if (children != nullptr) {
            XFree(children);
        }
        // A cover directly on the root needs no overlay. If the cover cannot be queried, overlay_
        // stays 0 and the root becomes the parent.
        if (parent != root_ && XCompositeQueryExtension(display_, &event, &error) &&
            XCompositeQueryVersion(display_, &major, &minor)) {
            overlay_ = XCompositeGetOverlayWindow(display_, root_);
        }
    }
    if (XRRQueryExtension(display_, &randrEvent_, &error)) {
        XRRSelectInput(display_, root_, RRScreenChangeNotifyMask);
    } else {
        // -1 turns off the RandR test in Handle; size changes then arrive only as the root's
        // ConfigureNotify, selected below.
        randrEvent_ = -1;
    }
    XSelectInput(display_, root_, StructureNotifyMask);
    return Make();
}

bool Standby::Make() {
    window_ = MakeBlackWindow(display_, DefaultScreen(display_), overlay_ != 0 ? overlay_ : root_,
                              kStandbyEvents, None);
    if (window_ == 0) {
        return false;
    }
    // A new window starts on top of its siblings, so it is lowered before it is mapped; the other
    // order could show it over the cover for a moment.
    Beneath(cover_);
    XMapWindow(display_, window_);
    // The round trip makes the server process the requests above before lost_ is read.
    XSync(display_, False);
    return !lost_;
}

// Just beneath the cover, where nothing but the cover lies over it.
void Standby::Beneath(Window cover) {
    cover_ = cover;
    if (display_ == nullptr || lost_ || window_ == 0) {
        return;
    }
    XWindowChanges changes{};
    // X accepts a sibling only under the same parent, which is why Open looks up where the cover
    // lies.
    changes.sibling = cover_;
    changes.stack_mode = Below;
    XConfigureWindow(display_, window_, CWSibling | CWStackMode, &changes);
    XFlush(display_);
}

void Standby::FollowScreen() {
    unsigned width = 0, height = 0;
    RootSize(display_, root_, &width, &height);
    XMoveResizeWindow(display_, window_, 0, 0, width, height);
}

bool Standby::Handle() {
    bool exposed = false;
    if (display_ == nullptr) {
        return exposed;
    }
    // XPending does not wait, so the loop ends once the queue is empty.
    while (!lost_ && XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        if (event.xany.send_event) {
            continue; // another program's, not the X server's
        }
        if (randrEvent_ >= 0 && event.type == randrEvent_ + RRScreenChangeNotify) {
            // Xlib's cached screen size changes only through this call.
            XRRUpdateConfiguration(&event);
            FollowScreen();
            continue;
        }
        switch (event.type) {
        case ConfigureNotify:
            if (event.xconfigure.window == root_) {
                XRRUpdateConfiguration(&event);
                FollowScreen();
            }
            break;
        case UnmapNotify:
            if (event.xunmap.window == window_) {
                XMapWindow(display_, window_);
                Beneath(cover_);
            }
            break;
        case DestroyNotify:
            if (event.xdestroywindow.window == window_) {
                // The old window id is dead, so Make replaces window_ and stacks the new window
                // beneath cover_.
                Make();
            }
            break;
        case Expose:
            // One exposure of this window is enough, and later events do not reset the result.
            exposed = exposed || event.xexpose.window == window_;
            break;
        default:
            break; // a key, a click or a move: stopped here, and dropped
        }
    }
    if (lost_) {
        // Opening again usually changes the descriptor, so a caller that waits on Socket() has to
        // ask for it anew after Handle.
        Open(cover_);
    }
    return exposed;
}
