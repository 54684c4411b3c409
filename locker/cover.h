// The locker's black cover over the whole X screen, and the grabs it holds. Kept by the
// X server's events alone: nothing is asked of the server while nothing changes.
#pragma once

#include <X11/Xlib.h>
#include <sys/types.h>

#include <functional>
#include <string>

class Cover {
  public:
    // Opens nothing: `display` is the locker's connection. The cover of the display's
    // default screen holds the grabs (on that screen's root window, whose grabs hold for
    // every screen); a cover of any other screen of the display only covers it.
    Cover(Display* display, int screen, bool holdsGrabs);
    ~Cover();
    Cover(const Cover&) = delete;
    Cover& operator=(const Cover&) = delete;

    // Maps the cover (black from the moment it is mapped: its background is black);
    // false where it cannot be made.
    bool Map();
    // Takes both grabs for up to `withinMs`; false, with the grab that another program
    // holds in `why`, where they cannot be had.
    bool Grab(int withinMs, std::string* why);
    Window Id() const { return window_; }

    // One event of the display: what concerns the cover is done here (kept mapped, on
    // top, opaque, the screen's size, the grabs and the focus); true when it was one of
    // the cover's own. A destroyed cover is made again at once, and `remade` runs.
    bool Handle(const XEvent& event);
    std::function<void()> remade;
    // Whether both grabs are held now; a grab that was lost is asked for again.
    bool Grabbed() const { return !holdsGrabs_ || (keyboard_ && pointer_); }
    // What lay beneath the cover shows (the overlay, the standby window): a cover that
    // another program redirected off the screen is made anew.
    void Uncovered();
    void GrabAgain();
    // The drawing's process (-1: none). Its windows may lie inside the cover; a window of
    // any other program that comes into the cover, or into the drawing's windows, is
    // taken out at once.
    void Admit(pid_t drawing) { drawing_ = drawing; }
    // Gives the grabs up and takes the cover away.
    void Release();

  private:
    bool Make();
    void Remake();
    void Raise();
    void FollowScreen();
    void Keep(const XConfigureEvent& configure);
    // Whether `window` is where the cover lies: the root window, or the overlay.
    bool Parent(Window window) const { return window == root_ || (overlay_ && window == overlay_); }
    void Backed(Window window);
    void OverlayExposed(const XExposeEvent& expose);
    bool Redirected(Window window);
    void WatchOverlay();
    bool OverlayGone();
    void KeepOverlay();
    pid_t Owner(Window window);
    void Came(Window window, bool direct, int depth = 0);

    Display* display_;
    int screen_;
    bool holdsGrabs_;
    Window root_;
    Window overlay_ = 0;
    GC black_ = nullptr; // fills the overlay where the cover does not lie
    // The covers made anew because another program hid one, within the last ten seconds.
    int remakes_ = 0;
    long long remakesSince_ = 0;
    Window window_ = 0;
    Cursor blank_ = 0;
    Atom opacity_;
    int randrEvent_ = -1;
    int shapeEvent_ = -1;
    bool keyboard_ = false, pointer_ = false;
    bool released_ = false;
    pid_t drawing_ = -1;
    // Whether the X server names the process of each window's client (X-Resource 1.2, a
    // local connection); where it cannot, no window inside the cover is taken out.
    bool owners_ = false;
};
