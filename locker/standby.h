// A black window of a second X connection, beneath the cover. The X server may end the
// connection that holds the grabs (XKB's Ctrl+Alt+KP_Multiply with grab:break_actions
// ends the grabbing client's; any client's XKillClient ends any): the cover and the grabs
// go with it. Until the locker has covered the screen and taken the grabs again on a new
// connection, this window keeps the screen black, and the keys and clicks stop at it, so
// that no other window gets them.
#pragma once

#include <X11/Xlib.h>

class Standby {
  public:
    Standby() = default;
    ~Standby();
    Standby(const Standby&) = delete;
    Standby& operator=(const Standby&) = delete;

    // Opens its connection and maps its window beneath `cover` (in the composite overlay
    // where the cover lies there); false where it cannot.
    bool Open(Window cover);
    // Its connection's descriptor, -1 while it has none.
    int Socket() const { return display_ != nullptr ? ConnectionNumber(display_) : -1; }
    // Reads its events: the window kept mapped and of the screen's size, made anew when
    // destroyed; a connection that the server ended is opened anew. True when part of the
    // window was exposed: the cover above it no longer covered it there.
    bool Handle();
    // The cover that it lies beneath was made anew.
    void Beneath(Window cover);
    Window Id() const { return window_; }
    // Takes the window away and closes the connection.
    void Close();

  private:
    bool Make();
    void FollowScreen();

    Display* display_ = nullptr;
    bool lost_ = false; // the server ended the connection
    Window root_ = 0;
    Window overlay_ = 0;
    Window cover_ = 0;
    Window window_ = 0;
    int randrEvent_ = -1;
};
