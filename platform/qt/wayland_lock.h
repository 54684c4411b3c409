// The saver's lock on a Wayland compositor. The compositor holds it: with the session-lock
// protocol where it is offered (only the lock's surfaces are shown and given input, and
// the session stays locked if the program dies), else with overlay surfaces of the layer
// shell over every output and the input inhibitor (no other client gets input). The
// saver's frames go to one surface of the lock on each output; the password prompt and
// the notice, which a compositor would not show above the lock, are drawn into the surface
// of the output with the pointer, and the lock reads the keyboard (wl_keyboard, xkbcommon)
// and the pointer itself, into the core's queue. Internal to the Qt driver.
#pragma once

#include "platform/types.h"

#include <memory>

class PresentReport;
class QPoint;
class QWidget;
class QWindow;

struct WaylandLock;
struct WaylandLockDeleter {
    void operator()(WaylandLock* lock) const;
};
using WaylandLockPtr = std::unique_ptr<WaylandLock, WaylandLockDeleter>;

// The lock of the covering window `saver`, asked of the compositor at once; null where the
// program is no Wayland client or the compositor offers neither protocol (the saver is then
// the full-screen window, with ProtectFullScreenWindow). Ending it (the pointer's reset)
// unlocks the session: only the saver's ending does that, never the program's death.
// The frames put on the outputs are counted in `report`. PLIMORA_WAYLAND_LOCK, read only
// here, names the protocol to use (session-lock, layer-shell), or none for the full-screen
// window; unset, or auto, takes the best offered.
WaylandLockPtr OpenWaylandLock(HWND saver, PresentReport* report);
// Puts a frame that changed, or the lock's dialogs that changed, on every output.
void PresentOnLock(WaylandLock& lock);
// Whether a lock is open in this program: the saver's dialogs are then drawn inside it
// and never shown as windows of their own.
bool WaylandLockOpen();
// Where the pointer is over the lock's surfaces, in Qt's global logical coordinates; false
// where no lock is open or the pointer is over none of them (Qt does not see it there).
bool LockPointerPosition(QPoint* global);

// Whether the program asks for the screen to be locked: its password protects the saver.
void SetWaylandLockWanted(bool wanted);
// For the full-screen window of a compositor that offers no lock: asks the compositor to
// pass its own shortcuts to the window while it has the keyboard, and, where the lock was
// wanted, says once on standard error that this desktop lets no program lock the screen.
void ProtectFullScreenWindow(QWindow* window);
