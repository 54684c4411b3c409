// What the files of the saver's lock on a Wayland compositor (wayland_lock.h) share: the
// lock's records and the few routines that one file gives the others. The lock itself
// and the compositor's globals (wayland_lock.cpp), the frames and the dialogs drawn into
// them (lock_frames.cpp), the pointer and the keyboard (lock_input.cpp). Internal to the
// Qt driver.
#pragma once

#include "platform/qt/surface_presenter.h"
#include "platform/qt/wayland_keyboard.h"
#include "platform/types.h"

#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QPointer>
#include <QWidget>

#include <wayland-client.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class PresentReport;
struct ext_session_lock_manager_v1;
struct ext_session_lock_v1;
struct ext_session_lock_surface_v1;
struct zwlr_layer_shell_v1;
struct zwlr_layer_surface_v1;
struct zwlr_input_inhibit_manager_v1;
struct zwlr_input_inhibitor_v1;

struct LockBuffer {
    wl_buffer* buffer = nullptr;
    void* pixels = nullptr;
    size_t bytes = 0;
    int width = 0, height = 0;
    bool busy = false;
};

// A dialog of the lock as it is drawn on an output: its picture, at a buffer pixel.
struct DrawnDialog {
    QPointer<QWidget> widget;
    QPoint at;
    QImage picture;
    bool operator==(const DrawnDialog& other) const {
        return widget == other.widget && at == other.at && picture == other.picture;
    }
};

struct LockOutput {
    WaylandLock* lock = nullptr;
    uint32_t name = 0; // the compositor's global
    wl_output* output = nullptr;
    int x = 0, y = 0; // in the compositor's layout
    int scale = 1;
    int surfaceScale = 1;   // the buffer scale that its surface was last given
    bool described = false; // its first description is complete
    wl_surface* surface = nullptr;
    ext_session_lock_surface_v1* lockSurface = nullptr;
    zwlr_layer_surface_v1* layerSurface = nullptr;
    int width = 0, height = 0; // configured, in the surface's own units
    bool configured = false;
    std::array<LockBuffer, 3> buffers;
    std::array<SurfacePresenter, 3> converted; // what each buffer holds of the frame
    SurfacePresenter shown;                    // what the output shows
    std::vector<DrawnDialog> dialogs;          // the dialogs that it shows
    wl_callback* frame = nullptr;
    int refreshesWaited = 0;
    bool again = true;  // the next frame goes whatever changed
    bool drawn = false; // a frame has gone to the surface
};

struct WaylandLock {
    HWND saver = nullptr;
    PresentReport* report = nullptr;
    bool newFrame = false; // the next frame put on an output is a new one, not more of it
    wl_display* display = nullptr;
    wl_event_queue* setup = nullptr; // the first round trips, apart from Qt's events
    // Qt's own seat and keyboard, held on a queue that nothing dispatches while the lock
    // holds: the lock reads the keys itself, and Qt's reading of them (a keymap that it
    // cannot compile ends the program) must not end the lock with the program.
    wl_event_queue* qtHeld = nullptr;
    std::vector<wl_proxy*> qtProxies;
    wl_registry* registry = nullptr;
    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    wl_seat* seat = nullptr;
    uint32_t seatCapabilities = 0;
    wl_keyboard* keyboard = nullptr;
    wl_pointer* pointer = nullptr;
    ext_session_lock_manager_v1* lockManager = nullptr;
    ext_session_lock_v1* sessionLock = nullptr;
    zwlr_layer_shell_v1* layerShell = nullptr;
    zwlr_input_inhibit_manager_v1* inhibitManager = nullptr;
    zwlr_input_inhibitor_v1* inhibitor = nullptr;
    std::vector<std::unique_ptr<LockOutput>> outputs;
    bool locked = false;
    bool ready = false; // set up: outputs bound later get their surfaces at once
    std::unique_ptr<LockKeyboard> keys;
    // The pointer: the output it is over, where, and the serial of its entry there.
    LockOutput* pointerOutput = nullptr;
    QPointF pointerAt; // in that surface's own units
    uint32_t enterSerial = 0;
    bool pointerKnown = false;
    QPointer<QWidget> pressed; // the dialog's control that a held button went to
    Qt::MouseButtons buttons;
    wl_surface* cursorSurface = nullptr;
    LockBuffer cursorBuffer;
    bool cursorShown = false;
    // The output that the dialogs are drawn on, chosen when the first of them opens.
    LockOutput* dialogOutput = nullptr;
    // The desktop's top-left corner as the saver started, in the compositor's layout: the
    // saver's surface pixel 0,0. Outputs that come later keep it so.
    QPoint origin;
};

// A buffer of `width` x `height` pixels in memory shared with the compositor; false
// without memory for it (b is then empty).
bool MakeLockBuffer(wl_shm* shm, LockBuffer& b, int width, int height,
                    uint32_t format = WL_SHM_FORMAT_XRGB8888);
void DropLockBuffer(LockBuffer& b);
// Whether a dialog of the lock (the prompt, the notice) is up.
bool AnyLockDialog(const WaylandLock& lock);
// The cursor over the lock's surfaces: the arrow while a dialog is up, else none; `again`
// sets it anew for the pointer's latest entry.
void ShowLockCursor(WaylandLock& lock, bool shown, bool again = false);
// Takes the seat's keyboard and pointer, as far as it has them, once the lock is set up.
void TakeSeatDevices(WaylandLock& lock);
extern const wl_seat_listener kLockSeatListener;
// Drops an output's surface and what belongs to it, and then the output.
void DropLockSurface(LockOutput& o);
