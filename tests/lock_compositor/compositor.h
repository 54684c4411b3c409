// The test compositor's state: outputs, surfaces and their roles, the session lock, the
// seat, and the breaches of the lock protocol seen so far. Everything runs on the one
// thread of the Wayland event loop; every record that a client's object points to lives
// until that object is destroyed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <wayland-server-core.h>

struct xkb_context;
struct xkb_keymap;
struct xkb_state;

namespace lockcomp {

struct Surface;
struct XdgSurface;
struct LockSurface;
struct SessionLock;

// A monitor: its mode in pixels, its scale, and its place in the row of outputs (left to
// right, in logical units). A removed output keeps its record (clients' wl_output objects
// may still name it) but is no longer shown or listed.
struct Output {
    std::string name;
    int width = 0;
    int height = 0;
    int scale = 1;
    int x = 0;
    bool removed = false;
    wl_global* global = nullptr;
    std::vector<wl_resource*> resources;
    // When the output appeared, on the compositor's clock (ms): a lock must cover it within
    // the grace period from then or from the lock, whichever is later.
    uint32_t addedAt = 0;
    bool uncoveredReported = false;
    int logicalWidth() const { return width / scale; }
    int logicalHeight() const { return height / scale; }
};

// A surface's committed picture, copied out of the client's wl_shm buffer at commit.
struct Picture {
    int width = 0;
    int height = 0;
    bool opaque = true;
    std::vector<uint32_t> pixels;
};

enum class Role { None, Toplevel, Popup, Subsurface, Lock, Cursor };

struct Subsurface {
    wl_resource* resource = nullptr;
    Surface* surface = nullptr;
    Surface* parent = nullptr;
    int x = 0, y = 0;
    int pendingX = 0, pendingY = 0;
};

struct Surface {
    wl_resource* resource = nullptr;
    Role role = Role::None;
    // State the next commit applies.
    wl_resource* pendingBuffer = nullptr;
    bool pendingAttach = false;
    int pendingScale = 1;
    wl_listener pendingBufferGone{};
    std::vector<wl_resource*> pendingFrames;
    // Committed state.
    Picture picture;
    bool hasBuffer = false;
    int scale = 1;
    std::vector<wl_resource*> frames;
    uint64_t commits = 0;
    bool everCommitted = false;
    // Roles.
    XdgSurface* xdg = nullptr;
    LockSurface* lock = nullptr;
    Subsurface* sub = nullptr;
    std::vector<Subsurface*> children;
    int width() const { return scale > 0 ? picture.width / scale : 0; }
    int height() const { return scale > 0 ? picture.height / scale : 0; }
};

struct XdgSurface {
    wl_resource* resource = nullptr;
    wl_resource* roleResource = nullptr;
    Surface* surface = nullptr;
    Role role = Role::None;
    bool initialCommit = false;
    bool acked = false;
    bool mapped = false;
    uint32_t lastSerial = 0;
    int geometryX = 0, geometryY = 0;
    // Toplevel.
    bool fullscreen = false;
    Output* fullscreenOutput = nullptr;
    Output* output = nullptr;
    bool activated = false;
    std::string title;
    // Popup.
    XdgSurface* parent = nullptr;
    int popupX = 0, popupY = 0, popupWidth = 0, popupHeight = 0;
};

struct LockSurface {
    wl_resource* resource = nullptr;
    Surface* surface = nullptr;
    Output* output = nullptr;
    SessionLock* lock = nullptr;
    uint32_t sentSerial = 0;
    int sentWidth = 0, sentHeight = 0;
    bool acked = false;
    int ackedWidth = 0, ackedHeight = 0;
    uint32_t ackedSerial = 0;
    uint64_t order = 0;
};

struct SessionLock {
    wl_resource* resource = nullptr;
    wl_client* client = nullptr;
    bool lockedSent = false;
    bool finishedSent = false;
    // Set by the requests that destroy the object, so that its destruction by the client's
    // disconnection can be told apart.
    bool requestedDestroy = false;
    // Asked for while the session stayed locked after its lock client went away.
    bool tookOver = false;
    std::vector<LockSurface*> surfaces;
};

// unlocked: every client's windows show. locking: a lock was asked for and everything but
// its surfaces is hidden, but `locked` waits for every output to be covered (the
// `covered` policy). locked: `locked` was sent. abandoned: locked, and its client went
// away without unlocking: only a new lock client can end it.
enum class Session { Unlocked, Locking, Locked, Abandoned };

enum class LockedWhen { Immediately, Covered };

struct Options {
    std::string socketName;
    std::string controlPath;
    std::vector<std::string> outputs;
    LockedWhen lockedWhen = LockedWhen::Immediately;
    uint32_t graceMs = 3000;
    uint32_t background = 0x3a6e5c;
    uint32_t lockColour = 0x7a1f1f;
};

struct Seat {
    xkb_context* context = nullptr;
    xkb_keymap* keymap = nullptr;
    xkb_state* state = nullptr;
    int keymapFd = -1;
    uint32_t keymapSize = 0;
    std::vector<wl_resource*> seats;
    std::vector<wl_resource*> keyboards;
    std::vector<wl_resource*> pointers;
    std::vector<uint32_t> pressed;
    uint32_t depressed = 0, latched = 0, locked = 0, group = 0;
    Surface* keyboardFocus = nullptr;
    Surface* pointerFocus = nullptr;
    Output* pointerOutput = nullptr;
    double pointerX = 0, pointerY = 0;
    double focusX = 0, focusY = 0;
    // The lock surface last clicked: it keeps the keyboard while the session is locked.
    LockSurface* clickedLock = nullptr;
    // What the client under the pointer set: no cursor surface asked for (the
    // compositor's own), a surface, or none (hidden).
    enum class Cursor { Default, Surface, Hidden } cursor = Cursor::Default;
    Surface* cursorSurface = nullptr;
};

struct Compositor {
    Options options;
    wl_display* display = nullptr;
    wl_event_loop* loop = nullptr;
    std::vector<std::unique_ptr<Output>> outputs;
    std::vector<Surface*> surfaces;
    // Toplevels and popups in stacking order, the last on top.
    std::vector<XdgSurface*> views;
    std::vector<SessionLock*> locks;
    Session session = Session::Unlocked;
    SessionLock* owner = nullptr;
    uint32_t lockedAt = 0;
    uint64_t lockSurfaceOrder = 0;
    std::vector<std::string> breaches;
    Seat seat;
    wl_event_source* tick = nullptr;
    int nextOutputNumber = 1;
    // Set while the clients are taken down at the end: no focus is handed on then.
    bool ending = false;
};

extern Compositor* compositor;

// The compositor's clock in milliseconds, as the input events and frame callbacks carry it.
uint32_t now_ms();

// Records a breach of the lock protocol (or of what a lock client must do), which the
// state lines list and standard error shows; with an object, the client is also sent the
// protocol error CODE on it (and disconnected, as libwayland does).
void breach(const std::string& what, wl_resource* object = nullptr, uint32_t code = 0);

// globals.cpp
bool add_globals();
Output* add_output(const std::string& geometry, std::string* error);
bool remove_output(const std::string& name);
// A new mode (and scale) for output NAME: its clients are told, its lock surface and full
// screen windows configured anew.
bool resize_output(const std::string& name, const std::string& geometry, std::string* error);
Output* find_output(const std::string& name);
Output* output_of(wl_resource* resource);
Surface* surface_of(wl_resource* resource);
void surface_committed(Surface* surface);

// shell.cpp
void add_shell();
void view_destroyed(XdgSurface* xdg);
void configure_toplevel(XdgSurface* xdg);

// session_lock.cpp
void add_session_lock();
bool lock_surface_commit(Surface* surface);
void check_lock_coverage();
void lock_output_gone(Output* output);
void lock_output_added(Output* output);
void lock_output_resized(Output* output);
// The lock surface shown on OUTPUT now, if any.
LockSurface* shown_lock_surface(const Output* output);
bool session_hides_windows();
bool lock_surface_fits(const LockSurface* lock);

// seat.cpp
bool add_seat();
void update_focus();
void surface_gone(Surface* surface);
bool send_key(const std::string& chord, const std::string& action, std::string* error);
bool type_text(const std::string& text, std::string* error);
bool move_pointer(const std::string& output, double x, double y, std::string* error);
bool press_button(const std::string& button, const std::string& action, std::string* error);
// Sends every keyboard a keymap anew: "garbage" (bytes that are no keymap), or "good" (the
// seat's own); and the key repeat's rate and delay.
bool resend_keymap(const std::string& which, std::string* error);
void send_repeat(int32_t rate, int32_t delay);
bool scroll(double amount, std::string* error);
void release_seat();
// Who has the keyboard and the pointer: "lock NAME", "window \"TITLE\"" or "nobody".
std::string keyboard_focus_text();
std::string pointer_focus_text();

// picture.cpp
// A surface shown on an output, at its place in the output's logical coordinates.
struct Placed {
    Surface* surface;
    int x, y;
};
// The surfaces shown on OUTPUT now, bottom to top: the lock surface and its subsurfaces
// while the session is locked, else the windows on it with theirs.
std::vector<Placed> placed_surfaces(const Output& output);
// What OUTPUT shows now, as 0xRRGGBB pixels of its mode's size.
std::vector<uint32_t> compose(const Output& output);
bool write_ppm(const std::string& path, const Output& output, std::string* error);

// control.cpp
bool open_control(const std::string& path, std::string* error);
void close_control();
int run_control_client(const std::string& path, const std::string& line);

// main.cpp
// Sends the frame callbacks of every surface shown now.
void frame_done();

} // namespace lockcomp
