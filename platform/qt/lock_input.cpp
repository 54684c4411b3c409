// The pointer and the keyboard of the saver's lock on a Wayland compositor: the lock
// reads them itself, as no other client (Qt's own input among them) gets any while it
// holds. Keys go into the core's queue for the saver window; the pointer goes to the
// dialogs drawn inside the lock where it is over one, else to the saver window.

#include "platform/core/window_system.h"
#include "platform/messages.h"
#include "platform/qt/qt_platform.h"
#include "platform/qt/wayland_lock.h"
#include "platform/qt/wayland_lock_parts.h"

#include <QCoreApplication>
#include <QMouseEvent>

#include <algorithm>
#include <cstring>

#include <linux/input-event-codes.h>
#include <unistd.h>

namespace {

// The arrow shown over the lock while a dialog is up: its rows, '#' black, '.' white.
constexpr const char* kArrow[] = {
    "#",        "##",       "#.#",       "#..#",       "#...#",       "#....#",
    "#.....#",  "#......#", "#.......#", "#........#", "#.....#####", "#..#..#",
    "#.# #..#", "##  #..#", "#    #..#", "      #..#", "       ##",
};
constexpr int kArrowWidth = 11;
constexpr int kArrowHeight = int(sizeof kArrow / sizeof kArrow[0]);

LockOutput* OutputOfSurface(WaylandLock& lock, wl_surface* surface) {
    for (auto& o : lock.outputs) {
        if (o->surface == surface && surface != nullptr) {
            return o.get();
        }
    }
    return nullptr;
}

// The dialog drawn under a buffer pixel of the pointer's output, topmost first.
const DrawnDialog* DialogAt(const LockOutput& o, QPoint at) {
    for (auto it = o.dialogs.rbegin(); it != o.dialogs.rend(); ++it) {
        if (it->widget && QRect(it->at, it->picture.size()).contains(at)) {
            return &*it;
        }
    }
    return nullptr;
}

QPoint BufferPoint(const LockOutput& o, QPointF at) {
    return QPoint(int(at.x() * o.scale), int(at.y() * o.scale));
}

// The surface pixel of the saver's window under a point of an output's surface.
LPARAM SaverPoint(const LockOutput& o, QPointF at) {
    const auto x = int16_t(ToDevice(o.x - o.lock->origin.x() + at.x()));
    const auto y = int16_t(ToDevice(o.y - o.lock->origin.y() + at.y()));
    return LPARAM(MAKELONG(WORD(x), WORD(y)));
}

WPARAM MouseKeys(Qt::MouseButtons buttons) {
    WPARAM keys = 0;
    keys |= buttons.testFlag(Qt::LeftButton) ? MK_LBUTTON : 0;
    keys |= buttons.testFlag(Qt::RightButton) ? MK_RBUTTON : 0;
    keys |= buttons.testFlag(Qt::MiddleButton) ? MK_MBUTTON : 0;
    return keys;
}

// Hands a pointer event to the dialog's control under it (or the one that a held button
// went to), as Qt would deliver it to a dialog on the screen.
bool PointerToDialog(WaylandLock& lock, QEvent::Type type, Qt::MouseButton button) {
    LockOutput* o = lock.pointerOutput;
    if (o == nullptr) {
        return false;
    }
    const QPoint at = BufferPoint(*o, lock.pointerAt);
    // A held button's control keeps the pointer until the button is let go, as under a
    // grab; otherwise the topmost dialog under the pointer takes it.
    const DrawnDialog* dialog = nullptr;
    if (lock.pressed) {
        for (const DrawnDialog& d : o->dialogs) {
            if (d.widget == lock.pressed->window()) {
                dialog = &d;
            }
        }
    } else {
        dialog = DialogAt(*o, at);
    }
    if (dialog == nullptr || !dialog->widget) {
        return lock.pressed != nullptr; // a press on a dialog ends on it
    }
    const QPoint inDialog = (QPointF(at - dialog->at) / std::max(1.0, DeviceRatio())).toPoint();
    QWidget* target = lock.pressed;
    if (target == nullptr) {
        QWidget* child = dialog->widget->childAt(inDialog);
        target = child != nullptr ? child : dialog->widget.data();
    }
    const QPointF local(target->mapFrom(dialog->widget.data(), inDialog));
    QMouseEvent event(type, local, target->mapToGlobal(local), button, lock.buttons,
                      Qt::NoModifier);
    QPointer<QWidget> alive(target);
    // The last button let go ends the hold before the control sees it: a click that opens
    // a modal dialog (OK opening the notice) runs that dialog inside this call, and the
    // notice's own clicks must not go on to the control under it.
    if (type == QEvent::MouseButtonRelease && lock.buttons == Qt::NoButton) {
        lock.pressed = nullptr;
    }
    QCoreApplication::sendEvent(target, &event);
    if (type == QEvent::MouseButtonPress) {
        lock.pressed = alive;
    }
    return true;
}

void PointerEnter(void* data, wl_pointer*, uint32_t serial, wl_surface* surface, wl_fixed_t x,
                  wl_fixed_t y) {
    auto& lock = *static_cast<WaylandLock*>(data);
    lock.pointerOutput = OutputOfSurface(lock, surface);
    lock.enterSerial = serial;
    lock.pointerAt = QPointF(wl_fixed_to_double(x), wl_fixed_to_double(y));
    lock.pointerKnown = lock.pointerOutput != nullptr;
    ShowLockCursor(lock, AnyLockDialog(lock), true); // each entry's serial sets it anew
    if (lock.pointerOutput != nullptr) {
        PostInput(lock.saver, WM_MOUSEMOVE, MouseKeys(lock.buttons),
                  SaverPoint(*lock.pointerOutput, lock.pointerAt));
    }
}
void PointerLeave(void* data, wl_pointer*, uint32_t, wl_surface*) {
    static_cast<WaylandLock*>(data)->pointerOutput = nullptr;
}
void PointerMotion(void* data, wl_pointer*, uint32_t, wl_fixed_t x, wl_fixed_t y) {
    auto& lock = *static_cast<WaylandLock*>(data);
    lock.pointerAt = QPointF(wl_fixed_to_double(x), wl_fixed_to_double(y));
    if (lock.pointerOutput == nullptr) {
        return;
    }
    if (!PointerToDialog(lock, QEvent::MouseMove, Qt::NoButton)) {
        PostInput(lock.saver, WM_MOUSEMOVE, MouseKeys(lock.buttons),
                  SaverPoint(*lock.pointerOutput, lock.pointerAt));
    }
}
void PointerButton(void* data, wl_pointer*, uint32_t, uint32_t, uint32_t button, uint32_t state) {
    auto& lock = *static_cast<WaylandLock*>(data);
    struct ButtonRow {
        uint32_t code;
        Qt::MouseButton qt;
        MouseButton core;
    };
    static constexpr ButtonRow kButtons[] = {
        {BTN_LEFT, Qt::LeftButton, MouseButton::Left},
        {BTN_RIGHT, Qt::RightButton, MouseButton::Right},
        {BTN_MIDDLE, Qt::MiddleButton, MouseButton::Middle},
    };
    const bool press = state == WL_POINTER_BUTTON_STATE_PRESSED;
    for (const ButtonRow& row : kButtons) {
        if (row.code != button || lock.pointerOutput == nullptr) {
            continue;
        }
        lock.buttons.setFlag(row.qt, press);
        if (PointerToDialog(lock, press ? QEvent::MouseButtonPress : QEvent::MouseButtonRelease,
                            row.qt)) {
            if (!press && lock.buttons == Qt::NoButton) {
                lock.pressed = nullptr;
            }
            continue;
        }
        const UINT message =
            ButtonMessage(lock.saver, row.core, press ? ButtonEvent::Press : ButtonEvent::Release);
        PostInput(lock.saver, message, MouseKeys(lock.buttons),
                  SaverPoint(*lock.pointerOutput, lock.pointerAt));
    }
}
void PointerAxis(void*, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) {}
void PointerFrame(void*, wl_pointer*) {}
void PointerAxisSource(void*, wl_pointer*, uint32_t) {}
void PointerAxisStop(void*, wl_pointer*, uint32_t, uint32_t) {}
void PointerAxisDiscrete(void*, wl_pointer*, uint32_t, int32_t) {}
// The wheel is not among the inputs that end the saver.
// High-resolution wheel steps come only from a later version than the one bound.
const wl_pointer_listener kPointerListener = {
    PointerEnter, PointerLeave,      PointerMotion,   PointerButton,       PointerAxis,
    PointerFrame, PointerAxisSource, PointerAxisStop, PointerAxisDiscrete, nullptr};

// ---- the keyboard ----

void KeyboardKeymap(void* data, wl_keyboard*, uint32_t format, int32_t fd, uint32_t size) {
    auto& lock = *static_cast<WaylandLock*>(data);
    if (format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 || !lock.keys) {
        close(fd);
        return;
    }
    lock.keys->Keymap(fd, size);
}
void KeyboardEnter(void*, wl_keyboard*, uint32_t, wl_surface*, wl_array*) {}
void KeyboardLeave(void* data, wl_keyboard*, uint32_t, wl_surface*) {
    auto& lock = *static_cast<WaylandLock*>(data);
    if (lock.keys) {
        lock.keys->Left();
    }
}
void KeyboardKey(void* data, wl_keyboard*, uint32_t, uint32_t, uint32_t key, uint32_t state) {
    auto& lock = *static_cast<WaylandLock*>(data);
    if (lock.keys) {
        lock.keys->Key(key, state == WL_KEYBOARD_KEY_STATE_PRESSED);
    }
}
void KeyboardModifiers(void* data, wl_keyboard*, uint32_t, uint32_t depressed, uint32_t latched,
                       uint32_t locked, uint32_t group) {
    auto& lock = *static_cast<WaylandLock*>(data);
    if (lock.keys) {
        lock.keys->Modifiers(depressed, latched, locked, group);
    }
}
void KeyboardRepeat(void* data, wl_keyboard*, int32_t rate, int32_t delay) {
    auto& lock = *static_cast<WaylandLock*>(data);
    if (lock.keys) {
        lock.keys->RepeatInfo(rate, delay);
    }
}
const wl_keyboard_listener kKeyboardListener = {KeyboardKeymap, KeyboardEnter,     KeyboardLeave,
                                                KeyboardKey,    KeyboardModifiers, KeyboardRepeat};

} // namespace

// The cursor over the lock's surfaces: none, except while a dialog is up, when it is the
// arrow (the compositor keeps showing no cursor of another client's over the lock).
void ShowLockCursor(WaylandLock& lock, bool shown, bool again) {
    if (lock.pointer == nullptr || (shown == lock.cursorShown && !again)) {
        return;
    }
    lock.cursorShown = shown;
    if (!shown) {
        wl_pointer_set_cursor(lock.pointer, lock.enterSerial, nullptr, 0, 0);
        return;
    }
    if (lock.cursorSurface == nullptr) {
        lock.cursorSurface = wl_compositor_create_surface(lock.compositor);
        if (!MakeLockBuffer(lock.shm, lock.cursorBuffer, kArrowWidth + 1, kArrowHeight,
                            WL_SHM_FORMAT_ARGB8888)) {
            return;
        }
        // Black outline, white inside; what lies beyond the outline is transparent.
        auto* pixels = static_cast<uint32_t*>(lock.cursorBuffer.pixels);
        for (int row = 0; row < kArrowHeight; ++row) {
            const char* line = kArrow[row];
            for (int column = 0; column <= kArrowWidth; ++column) {
                const char c = column < int(std::strlen(line)) ? line[column] : ' ';
                pixels[row * (kArrowWidth + 1) + column] = c == '#'   ? 0xFF000000
                                                           : c == '.' ? 0xFFFFFFFF
                                                                      : 0;
            }
        }
        wl_surface_attach(lock.cursorSurface, lock.cursorBuffer.buffer, 0, 0);
        wl_surface_damage(lock.cursorSurface, 0, 0, INT32_MAX, INT32_MAX);
        wl_surface_commit(lock.cursorSurface);
    }
    wl_pointer_set_cursor(lock.pointer, lock.enterSerial, lock.cursorSurface, 0, 0);
}

void TakeSeatDevices(WaylandLock& lock) {
    if (!lock.ready || lock.seat == nullptr) {
        return;
    }
    const bool keyboard = (lock.seatCapabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0;
    const bool pointer = (lock.seatCapabilities & WL_SEAT_CAPABILITY_POINTER) != 0;
    if (keyboard && lock.keyboard == nullptr) {
        lock.keyboard = wl_seat_get_keyboard(lock.seat);
        wl_keyboard_add_listener(lock.keyboard, &kKeyboardListener, &lock);
    } else if (!keyboard && lock.keyboard != nullptr) {
        wl_keyboard_destroy(lock.keyboard);
        lock.keyboard = nullptr;
    }
    if (pointer && lock.pointer == nullptr) {
        lock.pointer = wl_seat_get_pointer(lock.seat);
        wl_pointer_add_listener(lock.pointer, &kPointerListener, &lock);
    } else if (!pointer && lock.pointer != nullptr) {
        wl_pointer_destroy(lock.pointer);
        lock.pointer = nullptr;
        lock.pointerOutput = nullptr;
    }
}

namespace {

void SeatCapabilities(void* data, wl_seat*, uint32_t capabilities) {
    auto& lock = *static_cast<WaylandLock*>(data);
    lock.seatCapabilities = capabilities;
    TakeSeatDevices(lock);
}
void SeatName(void*, wl_seat*, const char*) {}

} // namespace

const wl_seat_listener kLockSeatListener = {SeatCapabilities, SeatName};
