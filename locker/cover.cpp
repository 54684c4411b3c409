// The cover: an override-redirect window of the whole root window's size, its background
// black, without a cursor of its own. Where the X server offers it, the cover lies in the
// composite overlay window, which stays above every window of the screen and above what a
// compositing manager (started before the locker or at any time after) draws there;
// otherwise on the root window, raised again whenever another window is mapped, raised or
// moved over it.
// The grabs are held on the root window, which no program can unmap, reparent or destroy:
// whatever becomes of the cover, no other program can take the keyboard or the pointer
// in the moment before the cover is put right. What the cover hears:
// - its own unmapping (mapped again), its destruction by another program (made anew);
// - its grabs broken (the server's grab:break_actions): taken again;
// - a window of another program made inside it or inside the drawing's windows, or taken
//   into them: taken out to the root window, beneath the cover, at once;
// - the focus moved out of its tree: given back;
// - an opacity that another program sets on it: removed, so that no compositing manager
//   shows it translucent;
// - the root window's size (RandR): followed at once;
// - another program moving, resizing, lowering or reparenting it, or giving it a shape:
//   put back at once, over the whole screen and on top;
// - the overlay itself unmapped, moved, resized, lowered or shaped by another program:
//   put back at once; destroyed: a new overlay is asked for, and a new cover made in it;
// - the overlay exposed where the cover lay while the cover is still in place: another
//   program redirected the cover off the screen, which the X server reports in no other
//   way. The hole is filled black at once and the cover made anew (a new window is
//   nobody's redirected one).

#include "locker/cover.h"

#include "locker/connection.h"

#include <X11/Xatom.h>
#include <X11/extensions/XRes.h>
#include <X11/extensions/Xcomposite.h>
#include <X11/extensions/Xrandr.h>
#include <X11/extensions/shape.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <utility>

namespace {

constexpr long kCoverEvents = KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask |
                              PointerMotionMask | StructureNotifyMask | SubstructureNotifyMask |
                              FocusChangeMask | EnterWindowMask | LeaveWindowMask |
                              PropertyChangeMask | ExposureMask;
constexpr unsigned kPointerEvents = ButtonPressMask | ButtonReleaseMask | PointerMotionMask;

// Whether `window` is `top` or lies inside it.
bool Inside(Display* display, Window window, Window top) {
    for (int depth = 0; window != 0 && depth < 64; ++depth) {
        if (window == top) {
            return true;
        }
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (XQueryTree(display, window, &root, &parent, &children, &count) == 0) {
            return false;
        }
        if (children != nullptr) {
            XFree(children);
        }
        if (window == root) {
            return false;
        }
        window = parent;
    }
    return false;
}

// Whether the X server is a Wayland compositor's (XWayland): it offers its own extension
// (from Xwayland 23 on), or its outputs are named after it. There the Wayland compositor
// shows the X windows, and the window manager that it runs on the X server owns the
// compositing selection without drawing any overlay: the cover stays on the root window.
bool OnXWayland(Display* display, Window root) {
    int opcode = 0, event = 0, error = 0;
    if (XQueryExtension(display, "XWAYLAND", &opcode, &event, &error)) {
        return true;
    }
    if (!XRRQueryExtension(display, &event, &error)) {
        return false;
    }
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, root);
    bool found = false;
    for (int i = 0; resources != nullptr && i < resources->noutput && !found; ++i) {
        if (XRROutputInfo* output = XRRGetOutputInfo(display, resources, resources->outputs[i])) {
            found = std::string(output->name, size_t(output->nameLen)).rfind("XWAYLAND", 0) == 0;
            XRRFreeOutputInfo(output);
        }
    }
    if (resources != nullptr) {
        XRRFreeScreenResources(resources);
    }
    return found;
}

} // namespace

Cover::Cover(Display* display, int screen, bool holdsGrabs)
    : display_(display), screen_(screen), holdsGrabs_(holdsGrabs),
      root_(RootWindow(display, screen)),
      opacity_(XInternAtom(display, "_NET_WM_WINDOW_OPACITY", False)) {
    int event = 0, error = 0, major = 0, minor = 0;
    if (XCompositeQueryExtension(display_, &event, &error) &&
        XCompositeQueryVersion(display_, &major, &minor) && (major > 0 || minor >= 3) &&
        !OnXWayland(display_, root_)) {
        overlay_ = XCompositeGetOverlayWindow(display_, root_);
    }
    if (!XShapeQueryExtension(display_, &shapeEvent_, &error)) {
        shapeEvent_ = -1;
    }
    if (overlay_ != 0) {
        WatchOverlay();
        XGCValues values{};
        values.foreground = BlackPixel(display_, screen_);
        values.graphics_exposures = False;
        black_ = XCreateGC(display_, overlay_, GCForeground | GCGraphicsExposures, &values);
    }
    if (XRRQueryExtension(display_, &randrEvent_, &error)) {
        XRRSelectInput(display_, root_, RRScreenChangeNotifyMask);
    } else {
        randrEvent_ = -1;
    }
    // The root window's own changes: its size, and (for a cover on it) what is mapped,
    // raised or moved among its children; its focus and crossing events tell of grabs on
    // it that the X server broke.
    XSelectInput(display_, root_,
                 StructureNotifyMask | SubstructureNotifyMask | FocusChangeMask | EnterWindowMask |
                     LeaveWindowMask);
    char nothing[1] = {0};
    XColor black{};
    const Pixmap empty = XCreateBitmapFromData(display_, root_, nothing, 1, 1);
    blank_ = XCreatePixmapCursor(display_, empty, empty, &black, &black, 0, 0);
    XFreePixmap(display_, empty);
}

// Another program's window in the overlay is seen as one on the root is; the overlay's
// exposures tell of a cover that no longer shows, and its own changes (another program
// unmapping, moving, lowering, shaping or destroying it) are put right.
void Cover::WatchOverlay() {
    XSelectInput(display_, overlay_, SubstructureNotifyMask | StructureNotifyMask | ExposureMask);
    if (shapeEvent_ >= 0) {
        XShapeSelectInput(display_, overlay_, ShapeNotifyMask);
    }
}

// Whether another program destroyed the overlay (and the cover in it). The X server makes
// a new one for the next program that asks: it is watched as the first was.
bool Cover::OverlayGone() {
    XWindowAttributes attributes;
    if (overlay_ == 0 || XGetWindowAttributes(display_, overlay_, &attributes) != 0) {
        return false;
    }
    overlay_ = XCompositeGetOverlayWindow(display_, root_);
    if (overlay_ != 0) {
        WatchOverlay();
    }
    return true;
}

// The overlay as the X server made it: mapped, over the whole screen, unshaped, above
// every other window of the root.
void Cover::KeepOverlay() {
    XWindowAttributes attributes;
    if (overlay_ == 0 || XGetWindowAttributes(display_, overlay_, &attributes) == 0) {
        return;
    }
    unsigned width = 0, height = 0;
    RootSize(display_, root_, &width, &height);
    if (attributes.x != 0 || attributes.y != 0 || unsigned(attributes.width) != width ||
        unsigned(attributes.height) != height || attributes.border_width != 0) {
        XSetWindowBorderWidth(display_, overlay_, 0);
        XMoveResizeWindow(display_, overlay_, 0, 0, width, height);
    }
    if (attributes.map_state == IsUnmapped) {
        XMapWindow(display_, overlay_);
    }
    Window root = 0, up = 0, *children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display_, root_, &root, &up, &children, &count) != 0 && count > 0 &&
        children[count - 1] != overlay_) {
        XRaiseWindow(display_, overlay_);
    }
    if (children != nullptr) {
        XFree(children);
    }
    XFlush(display_);
}

Cover::~Cover() {
    Release();
    if (black_ != nullptr) {
        XFreeGC(display_, black_);
    }
    if (blank_ != 0) {
        XFreeCursor(display_, blank_);
    }
}

bool Cover::Make() {
    window_ = MakeBlackWindow(display_, screen_, overlay_ ? overlay_ : root_, kCoverEvents, blank_);
    if (window_ == 0) {
        return false;
    }
    XStoreName(display_, window_, "");
    if (shapeEvent_ >= 0) {
        XShapeSelectInput(display_, window_, ShapeNotifyMask);
    }
    if (overlay_) {
        // The overlay takes no input of its own: the pointer's events go to the cover.
        XMapWindow(display_, overlay_);
    }
    XMapRaised(display_, window_);
    return true;
}

bool Cover::Map() {
    if (!Make()) {
        return false;
    }
    XSync(display_, False);
    int event = 0, error = 0, major = 0, minor = 0;
    owners_ = XResQueryExtension(display_, &event, &error) &&
              XResQueryVersion(display_, &major, &minor) && (major > 1 || minor >= 2) &&
              Owner(window_) == ::getpid();
    return true;
}

// The process of the client that made `window`, as the X server knows it from the
// connection itself (no client can claim another's); -1 where it is not known.
pid_t Cover::Owner(Window window) {
    XResClientIdSpec client{window, XRES_CLIENT_ID_PID_MASK};
    long count = 0;
    XResClientIdValue* values = nullptr;
    pid_t owner = -1;
    if (XResQueryClientIds(display_, 1, &client, &count, &values) == Success) {
        for (long i = 0; i < count; ++i) {
            const pid_t pid = XResGetClientPid(&values[i]);
            if (pid > 0) {
                owner = pid;
            }
        }
        XResClientIdsDestroy(count, values);
    }
    return owner;
}

// A window that came into the cover (`direct`) or into one of the drawing's windows in
// it. The drawing's own is watched in turn, for what comes into it, and a direct one
// backed black; another program's is unmapped and put on the root window, where the
// cover lies over it.
void Cover::Came(Window window, bool direct, int depth) {
    if (owners_ && Owner(window) != drawing_) {
        XUnmapWindow(display_, window);
        XReparentWindow(display_, window, root_, 0, 0);
        XFlush(display_);
        return;
    }
    if (direct) {
        Backed(window);
    }
    if (!owners_ || depth >= 32) {
        return;
    }
    XSelectInput(display_, window, SubstructureNotifyMask);
    // What it held before it was watched.
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display_, window, &root, &parent, &children, &count) != 0) {
        for (unsigned i = 0; i < count; ++i) {
            Came(children[i], false, depth + 1);
        }
        if (children != nullptr) {
            XFree(children);
        }
    }
}

bool Cover::Grab(int withinMs, std::string* why) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(withinMs);
    int keyboard = GrabNotViewable, pointer = GrabNotViewable;
    for (;;) {
        GrabAgain();
        if (Grabbed()) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= until) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    keyboard = keyboard_ ? GrabSuccess : AlreadyGrabbed;
    pointer = pointer_ ? GrabSuccess : AlreadyGrabbed;
    *why = keyboard != GrabSuccess && pointer != GrabSuccess ? "the keyboard and the pointer"
           : keyboard != GrabSuccess                         ? "the keyboard"
                                                             : "the pointer";
    return false;
}

void Cover::GrabAgain() {
    if (window_ == 0 || released_ || !holdsGrabs_) {
        return;
    }
    if (!keyboard_) {
        keyboard_ = XGrabKeyboard(display_, root_, False, GrabModeAsync, GrabModeAsync,
                                  CurrentTime) == GrabSuccess;
    }
    if (!pointer_) {
        pointer_ = XGrabPointer(display_, root_, False, kPointerEvents, GrabModeAsync,
                                GrabModeAsync, None, blank_, CurrentTime) == GrabSuccess;
    }
    if (keyboard_) {
        XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
    }
    XFlush(display_);
}

// A window that comes into the cover (the drawing's) gets a black background: where
// another window lay over it, the X server paints it black at once, so that nothing of
// that window stays on the screen while the drawing does not paint (stopped, hung).
void Cover::Backed(Window window) {
    XSetWindowBackground(display_, window, BlackPixel(display_, screen_));
    XFlush(display_);
}

namespace {

// What an X request answered with, the locker's own handler set aside for its round trip.
int lastError = 0;
int RecordError(Display*, XErrorEvent* error) {
    lastError = error->error_code;
    return 0;
}

} // namespace

// Whether `window` is redirected off the screen: the X server names a pixmap for a
// redirected window only (by whichever program redirected it, or its parent's children).
bool Cover::Redirected(Window window) {
    XSync(display_, False);
    lastError = 0;
    auto* const before = XSetErrorHandler(RecordError);
    const Pixmap pixmap = XCompositeNameWindowPixmap(display_, window);
    XSync(display_, False);
    const bool named = lastError == 0;
    if (named) {
        XFreePixmap(display_, pixmap);
    }
    XSetErrorHandler(before);
    return named;
}

// Part of the overlay is bare. Either the cover moved, was unmapped or shaped (what the
// other events put right), or it was redirected: nothing tells of that but this. The bare
// part is black at once (the overlay has no background of its own, and with a compositing
// manager it shows what that draws), and a redirected cover is made anew.
void Cover::OverlayExposed(const XExposeEvent& expose) {
    XFillRectangle(display_, overlay_, black_, expose.x, expose.y, unsigned(expose.width),
                   unsigned(expose.height));
    XFlush(display_);
    Uncovered();
}

void Cover::Uncovered() {
    if (window_ == 0 || released_ || !Redirected(window_)) {
        return;
    }
    const long long now = std::chrono::duration_cast<std::chrono::seconds>(
                              std::chrono::steady_clock::now().time_since_epoch())
                              .count();
    if (now - remakesSince_ >= 10) {
        remakesSince_ = now;
        remakes_ = 0;
    }
    // Whatever redirects every window of the overlay redirects each new cover too: a few
    // tries, and then the black that the overlay was given stays.
    if (++remakes_ <= 5) {
        Remake();
    }
}

// A new cover in place of the one that another program took off the screen: mapped over
// it, given the grabs, and only then the old one destroyed, so that nothing lies bare
// between them.
void Cover::Remake() {
    const Window old = window_;
    if (!Make()) {
        window_ = old;
        return;
    }
    GrabAgain();
    XDestroyWindow(display_, old);
    XFlush(display_);
    if (remade) {
        remade();
    }
}

void Cover::Raise() {
    XRaiseWindow(display_, window_);
    XFlush(display_);
}

// The cover as another program may have left it: in its parent (the root window or the
// overlay), over the whole screen, the last of its parent's children.
void Cover::Keep(const XConfigureEvent& configure) {
    const Window parent = overlay_ ? overlay_ : root_;
    unsigned width = 0, height = 0;
    RootSize(display_, root_, &width, &height);
    if (configure.x != 0 || configure.y != 0 || unsigned(configure.width) != width ||
        unsigned(configure.height) != height || configure.border_width != 0) {
        XSetWindowBorderWidth(display_, window_, 0);
        FollowScreen();
        return;
    }
    Window root = 0, up = 0, *children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display_, window_, &root, &up, &children, &count) != 0) {
        if (children != nullptr) {
            XFree(children);
        }
        if (up != parent) {
            return; // a ReparentNotify is on its way, and brings it back
        }
    }
    children = nullptr;
    count = 0;
    bool top = true;
    if (XQueryTree(display_, parent, &root, &up, &children, &count) != 0 && count > 0) {
        top = children[count - 1] == window_;
    }
    if (children != nullptr) {
        XFree(children);
    }
    if (!top) {
        Raise();
    }
}

void Cover::FollowScreen() {
    unsigned width = 0, height = 0;
    RootSize(display_, root_, &width, &height);
    XMoveResizeWindow(display_, window_, 0, 0, width, height);
    Raise();
}

bool Cover::Handle(const XEvent& event) {
    if (released_) {
        return false;
    }
    if (randrEvent_ >= 0 && event.type == randrEvent_ + RRScreenChangeNotify) {
        XEvent copy = event;
        XRRUpdateConfiguration(&copy);
        FollowScreen();
        return true;
    }
    switch (event.type) {
    case ConfigureNotify:
        if (overlay_ != 0 && event.xconfigure.window == overlay_) {
            KeepOverlay();
            return true;
        }
        if (event.xconfigure.window == root_) {
            XEvent copy = event;
            XRRUpdateConfiguration(&copy);
            FollowScreen();
            return true;
        }
        if (Parent(event.xconfigure.event) && event.xconfigure.window != window_) {
            // Another window moved or raised among the root's children (or the overlay's).
            if (event.xconfigure.event == root_) {
                KeepOverlay();
            }
            Raise();
            return true;
        }
        if (event.xconfigure.window == window_) {
            Keep(event.xconfigure);
            return true;
        }
        return false;
    case MapNotify:
        if (event.xmap.window == window_) {
            GrabAgain();
            return true;
        }
        if (Parent(event.xmap.event)) {
            Raise();
            return true;
        }
        return false;
    case CirculateNotify:
        if (event.xcirculate.window != window_) {
            Raise();
        }
        return true;
    case ReparentNotify:
        if (event.xreparent.window != window_ && event.xreparent.event == event.xreparent.parent &&
            !Parent(event.xreparent.parent)) {
            // Into the cover, or into a window of the drawing's in it.
            Came(event.xreparent.window, event.xreparent.parent == window_);
            return true;
        }
        if (event.xreparent.window != window_) {
            Raise();
            return false;
        }
        if (event.xreparent.parent != (overlay_ ? overlay_ : root_)) {
            // Another program took it into a window of its own: back at once, mapped on
            // top.
            XReparentWindow(display_, window_, overlay_ ? overlay_ : root_, 0, 0);
            XMapRaised(display_, window_);
            XFlush(display_);
        }
        return true;
    case CreateNotify:
        if (!Parent(event.xcreatewindow.parent)) {
            // Inside the cover, or inside a window of the drawing's in it.
            Came(event.xcreatewindow.window, event.xcreatewindow.parent == window_);
            return true;
        }
        return false;
    case UnmapNotify:
        if (overlay_ != 0 && event.xunmap.window == overlay_) {
            KeepOverlay();
            return true;
        }
        if (event.xunmap.window == window_) {
            XMapRaised(display_, window_);
            XFlush(display_);
            return true;
        }
        return false;
    case DestroyNotify:
        if (event.xdestroywindow.window == window_) {
            window_ = 0;
            OverlayGone(); // destroyed with it: the new cover lies in a new one
            if (Make() && remade) {
                remade();
            }
            return true;
        }
        return false;
    case FocusIn:
    case FocusOut:
        if (event.xfocus.window != window_ && event.xfocus.window != root_) {
            return false;
        }
        if (event.xfocus.mode == NotifyUngrab) {
            // The keyboard's grab on the root window ended: the focus moves from it.
            keyboard_ = false;
            GrabAgain();
            return true;
        }
        if (event.type == FocusIn || event.xfocus.window != window_ ||
            event.xfocus.mode == NotifyGrab) {
            return true;
        }
        if (event.xfocus.detail != NotifyInferior) {
            // Moved away by another program: back into the cover's tree.
            Window focus = 0;
            int revert = 0;
            XGetInputFocus(display_, &focus, &revert);
            if (!Inside(display_, focus, window_)) {
                XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
                XFlush(display_);
            }
        }
        return true;
    case EnterNotify:
    case LeaveNotify:
        if (event.xcrossing.window != window_ && event.xcrossing.window != root_) {
            return false;
        }
        if (event.xcrossing.mode == NotifyUngrab) {
            // The pointer's grab on the root window ended: it moves from there.
            pointer_ = false;
            GrabAgain();
        }
        return true;
    case Expose:
        if (overlay_ != 0 && event.xexpose.window == overlay_) {
            OverlayExposed(event.xexpose);
            return true;
        }
        return event.xany.window == window_;
    case PropertyNotify:
        if (event.xproperty.window == window_ && event.xproperty.atom == opacity_ &&
            event.xproperty.state == PropertyNewValue) {
            XDeleteProperty(display_, window_, opacity_);
            XFlush(display_);
        }
        return event.xproperty.window == window_;
    default:
        if (shapeEvent_ >= 0 && event.type == shapeEvent_ + ShapeNotify) {
            const auto& shape = reinterpret_cast<const XShapeEvent&>(event);
            if (overlay_ != 0 && shape.window == overlay_ && shape.shaped &&
                shape.kind != ShapeInput) {
                // What the overlay shows is whole again; its input shape is a compositing
                // manager's to set (empty, so that clicks pass through it).
                XShapeCombineMask(display_, overlay_, shape.kind, 0, 0, None, ShapeSet);
                XFlush(display_);
                return true;
            }
            if (shape.window == window_ && shape.shaped) {
                // A shape that another program set: the cover is a whole rectangle again.
                XShapeCombineMask(display_, window_, shape.kind, 0, 0, None, ShapeSet);
                XFlush(display_);
            }
            return shape.window == window_;
        }
        return false;
    }
}

void Cover::Release() {
    if (released_) {
        return;
    }
    released_ = true;
    if (holdsGrabs_) {
        XUngrabPointer(display_, CurrentTime);
        XUngrabKeyboard(display_, CurrentTime);
    }
    if (window_ != 0) {
        XDestroyWindow(display_, window_);
        window_ = 0;
    }
    if (overlay_ != 0) {
        XCompositeReleaseOverlayWindow(display_, root_);
        overlay_ = 0;
    }
    XSync(display_, False);
}
