#include "platform/qt/wayland_lock.h"

#include "platform/core/window_system.h"
#include "platform/messages.h"
#include "platform/qt/covering_window.h"
#include "platform/qt/present_report.h"
#include "platform/qt/qt_platform.h"
#include "platform/qt/surface_presenter.h"
#include "platform/qt/wayland_keyboard.h"
#include "platform/screen_lock.h"
#include "platform/window.h"

#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>

#include <wayland-client.h>

#include "ext-session-lock-v1-client.h"
#include "keyboard-shortcuts-inhibit-unstable-v1-client.h"
#include "wlr-input-inhibitor-unstable-v1-client.h"
#include "wlr-layer-shell-unstable-v1-client.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <linux/input-event-codes.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// A frame callback that the compositor has not sent after this many refreshes is taken
// as sent (an output that is off sends none), so that no output's frames stop for good.
constexpr int kMostRefreshesWaited = 30;
// The versions spoken: the first that has everything used here.
constexpr uint32_t kCompositorVersion = 4; // buffer scale
constexpr uint32_t kSeatVersion = 5;       // key repeat information
constexpr uint32_t kOutputVersion = 2;     // scale, and done after each change
constexpr uint32_t kLayerShellVersion = 1;
// The namespace by which the compositor knows the overlay surfaces.
constexpr char kLayerNamespace[] = "lockscreen";
// The arrow shown over the lock while a dialog is up: its rows, '#' black, '.' white.
constexpr const char* kArrow[] = {
    "#",        "##",       "#.#",       "#..#",       "#...#",       "#....#",
    "#.....#",  "#......#", "#.......#", "#........#", "#.....#####", "#..#..#",
    "#.# #..#", "##  #..#", "#    #..#", "      #..#", "       ##",
};
constexpr int kArrowWidth = 11;
constexpr int kArrowHeight = int(sizeof kArrow / sizeof kArrow[0]);

bool lockWanted = false;
bool fallbackSaid = false;
struct WaylandLock* openLock = nullptr;

struct Buffer {
    wl_buffer* buffer = nullptr;
    void* pixels = nullptr;
    size_t bytes = 0;
    int width = 0, height = 0;
    bool busy = false;
};

void DropBuffer(Buffer& b) {
    if (b.buffer != nullptr) {
        wl_buffer_destroy(b.buffer);
    }
    if (b.pixels != nullptr) {
        munmap(b.pixels, b.bytes);
    }
    b = Buffer{};
}

void Released(void* data, wl_buffer*) {
    static_cast<Buffer*>(data)->busy = false;
}
const wl_buffer_listener kBufferListener = {Released};

// A buffer of `width` x `height` pixels (both shared-memory formats that every compositor
// offers: without alpha for the lock's frames, with it for the cursor) in memory shared with the
// compositor; false without memory for it.
bool MakeBuffer(wl_shm* shm, Buffer& b, int width, int height,
                uint32_t format = WL_SHM_FORMAT_XRGB8888) {
    DropBuffer(b);
    const size_t stride = size_t(width) * 4;
    const size_t bytes = stride * size_t(height);
    const int fd = memfd_create("plimora-lock", MFD_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    void* pixels = ftruncate(fd, off_t(bytes)) == 0
                       ? mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0)
                       : MAP_FAILED;
    if (pixels != MAP_FAILED) {
        wl_shm_pool* pool = wl_shm_create_pool(shm, fd, int32_t(bytes));
        b.buffer = wl_shm_pool_create_buffer(pool, 0, width, height, int32_t(stride), format);
        wl_shm_pool_destroy(pool);
        b.pixels = pixels;
        b.bytes = bytes;
        b.width = width;
        b.height = height;
        wl_buffer_add_listener(b.buffer, &kBufferListener, &b);
    }
    close(fd);
    return pixels != MAP_FAILED;
}

// A dialog of the lock as it is drawn on an output: its picture, at a buffer pixel.
struct DrawnDialog {
    QPointer<QWidget> widget;
    QPoint at;
    QImage picture;
    bool operator==(const DrawnDialog& other) const {
        return widget == other.widget && at == other.at && picture == other.picture;
    }
};

} // namespace

struct LockOutput {
    WaylandLock* lock = nullptr;
    uint32_t name = 0; // the compositor's global
    wl_output* output = nullptr;
    int x = 0, y = 0; // in the compositor's layout
    int scale = 1;
    bool described = false; // its first description is complete
    wl_surface* surface = nullptr;
    ext_session_lock_surface_v1* lockSurface = nullptr;
    zwlr_layer_surface_v1* layerSurface = nullptr;
    int width = 0, height = 0; // configured, in the surface's own units
    bool configured = false;
    std::array<Buffer, 3> buffers;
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
    Buffer cursorBuffer;
    bool cursorShown = false;
    // The output that the dialogs are drawn on, chosen when the first of them opens.
    LockOutput* dialogOutput = nullptr;
    // The desktop's top-left corner as the saver started, in the compositor's layout: the
    // saver's surface pixel 0,0. Outputs that come later keep it so.
    QPoint origin;
};

namespace {

// ---- the outputs' surfaces ----

void MakeRole(LockOutput& o);

LockOutput* OutputOfSurface(WaylandLock& lock, wl_surface* surface) {
    for (auto& o : lock.outputs) {
        if (o->surface == surface && surface != nullptr) {
            return o.get();
        }
    }
    return nullptr;
}

void DropSurface(LockOutput& o) {
    WaylandLock& lock = *o.lock;
    if (lock.pointerOutput == &o) {
        lock.pointerOutput = nullptr;
    }
    if (lock.dialogOutput == &o) {
        lock.dialogOutput = nullptr;
    }
    if (o.frame != nullptr) {
        wl_callback_destroy(o.frame);
        o.frame = nullptr;
    }
    if (o.lockSurface != nullptr) {
        ext_session_lock_surface_v1_destroy(o.lockSurface);
        o.lockSurface = nullptr;
    }
    if (o.layerSurface != nullptr) {
        zwlr_layer_surface_v1_destroy(o.layerSurface);
        o.layerSurface = nullptr;
    }
    if (o.surface != nullptr) {
        wl_surface_destroy(o.surface);
        o.surface = nullptr;
    }
    for (Buffer& b : o.buffers) {
        DropBuffer(b);
    }
    o.configured = false;
    o.dialogs.clear();
}

void DropOutput(WaylandLock& lock, LockOutput* o) {
    DropSurface(*o);
    if (o->output != nullptr) {
        wl_output_destroy(o->output);
    }
    lock.outputs.erase(std::remove_if(lock.outputs.begin(), lock.outputs.end(),
                                      [o](const auto& p) { return p.get() == o; }),
                       lock.outputs.end());
}

// The size that the compositor gave: the first frame goes now, acknowledged first, in
// buffers of exactly that size.
void Configured(LockOutput& o, uint32_t serial, uint32_t width, uint32_t height) {
    if (o.lockSurface != nullptr) {
        ext_session_lock_surface_v1_ack_configure(o.lockSurface, serial);
    } else if (o.layerSurface != nullptr) {
        zwlr_layer_surface_v1_ack_configure(o.layerSurface, serial);
    }
    o.width = int(std::min<uint32_t>(width, 1U << 15));
    o.height = int(std::min<uint32_t>(height, 1U << 15));
    o.configured = o.width > 0 && o.height > 0;
    o.again = true;
    PresentOnLock(*o.lock);
}

void LockSurfaceConfigure(void* data, ext_session_lock_surface_v1*, uint32_t serial, uint32_t width,
                          uint32_t height) {
    Configured(*static_cast<LockOutput*>(data), serial, width, height);
}
const ext_session_lock_surface_v1_listener kLockSurfaceListener = {LockSurfaceConfigure};

void LayerConfigure(void* data, zwlr_layer_surface_v1*, uint32_t serial, uint32_t width,
                    uint32_t height) {
    Configured(*static_cast<LockOutput*>(data), serial, width, height);
}
// The compositor shows the surface no more (its output is going): it goes, and comes
// again if the output stays.
void LayerClosed(void* data, zwlr_layer_surface_v1*) {
    auto* o = static_cast<LockOutput*>(data);
    DropSurface(*o);
    QMetaObject::invokeMethod(
        qApp,
        [lock = o->lock, name = o->name] {
            if (openLock != lock) {
                return;
            }
            for (auto& p : lock->outputs) {
                if (p->name == name && p->surface == nullptr) {
                    MakeRole(*p);
                }
            }
        },
        Qt::QueuedConnection);
}
const zwlr_layer_surface_v1_listener kLayerListener = {LayerConfigure, LayerClosed};

// The output's surface of the lock: a lock surface of the session lock, else an overlay
// surface over the whole output, above every window and panel, that takes the keyboard.
void MakeRole(LockOutput& o) {
    WaylandLock& lock = *o.lock;
    if (o.surface != nullptr || !o.described || (!lock.sessionLock && !lock.layerShell)) {
        return;
    }
    o.surface = wl_compositor_create_surface(lock.compositor);
    if (o.scale > 1) {
        wl_surface_set_buffer_scale(o.surface, o.scale);
    }
    o.again = true;
    for (SurfacePresenter& p : o.converted) {
        p.Invalidate();
    }
    if (lock.sessionLock != nullptr) {
        o.lockSurface = ext_session_lock_v1_get_lock_surface(lock.sessionLock, o.surface, o.output);
        ext_session_lock_surface_v1_add_listener(o.lockSurface, &kLockSurfaceListener, &o);
        return; // the compositor configures it unasked
    }
    o.layerSurface = zwlr_layer_shell_v1_get_layer_surface(
        lock.layerShell, o.surface, o.output, ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, kLayerNamespace);
    zwlr_layer_surface_v1_add_listener(o.layerSurface, &kLayerListener, &o);
    zwlr_layer_surface_v1_set_size(o.layerSurface, 0, 0);
    zwlr_layer_surface_v1_set_anchor(
        o.layerSurface, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                            ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
    zwlr_layer_surface_v1_set_exclusive_zone(o.layerSurface, -1);
    zwlr_layer_surface_v1_set_keyboard_interactivity(
        o.layerSurface, ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_EXCLUSIVE);
    // Committed without a buffer: the compositor answers with the size.
    wl_surface_commit(o.surface);
}

// ---- outputs ----

void OutputGeometry(void* data, wl_output*, int32_t x, int32_t y, int32_t, int32_t, int32_t,
                    const char*, const char*, int32_t) {
    auto* o = static_cast<LockOutput*>(data);
    if (o->x != x || o->y != y) {
        o->x = x;
        o->y = y;
        o->again = true;
    }
}
void OutputMode(void*, wl_output*, uint32_t, int32_t, int32_t, int32_t) {}
void OutputDone(void* data, wl_output*) {
    auto* o = static_cast<LockOutput*>(data);
    o->described = true;
    if (o->lock->ready) {
        MakeRole(*o);
    }
}
void OutputScale(void* data, wl_output*, int32_t factor) {
    static_cast<LockOutput*>(data)->scale = std::clamp(factor, 1, 8);
}
// Names and descriptions come only from a later version than the one bound.
const wl_output_listener kOutputListener = {OutputGeometry, OutputMode, OutputDone,
                                            OutputScale,    nullptr,    nullptr};

// ---- the pointer ----

void ShowCursor(WaylandLock& lock, bool shown, bool again = false);
bool AnyDialog(const WaylandLock& lock);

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
    ShowCursor(lock, AnyDialog(lock), true); // each entry's serial sets it anew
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

// The cursor over the lock's surfaces: none, except while a dialog is up, when it is the
// arrow (the compositor keeps showing no cursor of another client's over the lock).
void ShowCursor(WaylandLock& lock, bool shown, bool again) {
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
        if (!MakeBuffer(lock.shm, lock.cursorBuffer, kArrowWidth + 1, kArrowHeight,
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

void SeatCapabilities(void* data, wl_seat*, uint32_t capabilities) {
    auto& lock = *static_cast<WaylandLock*>(data);
    lock.seatCapabilities = capabilities;
    TakeSeatDevices(lock);
}
void SeatName(void*, wl_seat*, const char*) {}
const wl_seat_listener kSeatListener = {SeatCapabilities, SeatName};

// ---- the session lock ----

void SessionLocked(void* data, ext_session_lock_v1*) {
    static_cast<WaylandLock*>(data)->locked = true;
    ReportScreenLocked();
}
// The compositor refuses the lock (another program holds one) or ends it: the saver ends,
// never locking over another lock.
void SessionFinished(void* data, ext_session_lock_v1*) {
    auto& lock = *static_cast<WaylandLock*>(data);
    if (!lock.locked) {
        std::fprintf(stderr, "quenva: the session is locked already; the saver ends\n");
    }
    lock.locked = false; // the lock is over: it is only destroyed
    PostMessage(lock.saver, WM_CLOSE, 0, 0);
}
const ext_session_lock_v1_listener kSessionLockListener = {SessionLocked, SessionFinished};

// ---- the compositor's globals ----

void BindOutput(WaylandLock& lock, wl_registry* registry, uint32_t name, uint32_t version) {
    auto o = std::make_unique<LockOutput>();
    o->lock = &lock;
    o->name = name;
    o->output = static_cast<wl_output*>(
        wl_registry_bind(registry, name, &wl_output_interface, std::min(version, kOutputVersion)));
    wl_output_add_listener(o->output, &kOutputListener, o.get());
    lock.outputs.push_back(std::move(o));
}

void Global(void* data, wl_registry* registry, uint32_t name, const char* interface,
            uint32_t version) {
    auto& lock = *static_cast<WaylandLock*>(data);
    const auto is = [interface](const wl_interface& i) {
        return std::strcmp(interface, i.name) == 0;
    };
    if (is(wl_output_interface)) {
        BindOutput(lock, registry, name, version);
    } else if (lock.ready) {
        return; // the rest is bound once, at the start
    } else if (is(wl_compositor_interface) && lock.compositor == nullptr && version >= 3) {
        lock.compositor = static_cast<wl_compositor*>(wl_registry_bind(
            registry, name, &wl_compositor_interface, std::min(version, kCompositorVersion)));
    } else if (is(wl_shm_interface) && lock.shm == nullptr) {
        lock.shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    } else if (is(wl_seat_interface) && lock.seat == nullptr) {
        lock.seat = static_cast<wl_seat*>(
            wl_registry_bind(registry, name, &wl_seat_interface, std::min(version, kSeatVersion)));
        wl_seat_add_listener(lock.seat, &kSeatListener, &lock);
    } else if (is(ext_session_lock_manager_v1_interface) && lock.lockManager == nullptr) {
        lock.lockManager = static_cast<ext_session_lock_manager_v1*>(
            wl_registry_bind(registry, name, &ext_session_lock_manager_v1_interface, 1));
    } else if (is(zwlr_layer_shell_v1_interface) && lock.layerShell == nullptr) {
        lock.layerShell = static_cast<zwlr_layer_shell_v1*>(
            wl_registry_bind(registry, name, &zwlr_layer_shell_v1_interface, kLayerShellVersion));
    } else if (is(zwlr_input_inhibit_manager_v1_interface) && lock.inhibitManager == nullptr) {
        lock.inhibitManager = static_cast<zwlr_input_inhibit_manager_v1*>(
            wl_registry_bind(registry, name, &zwlr_input_inhibit_manager_v1_interface, 1));
    }
}

// An output unplugged: its surface and buffers go.
void GlobalRemoved(void* data, wl_registry*, uint32_t name) {
    auto& lock = *static_cast<WaylandLock*>(data);
    for (auto& o : lock.outputs) {
        if (o->name == name) {
            DropOutput(lock, o.get());
            return;
        }
    }
}
const wl_registry_listener kRegistryListener = {Global, GlobalRemoved};

void MoveToQtQueue(void* proxy) {
    if (proxy != nullptr) {
        wl_proxy_set_queue(static_cast<wl_proxy*>(proxy), nullptr);
    }
}

// The lock's dialogs (the prompt, the notice), bottom first, with their pictures and
// where they go in the buffer of `o`: where they stand from the primary screen's centre
// (the prompt centres itself on it), from this output's centre, and inside it.
std::vector<DrawnDialog> DialogsOn(const WaylandLock& lock, const LockOutput& o) {
    std::vector<DrawnDialog> dialogs;
    const QRect primary = PrimaryScreenGeometry();
    const double ratio = DeviceRatio();
    for (HWND window : TopLevelWindowsBottomUp()) {
        QWidget* widget = window != lock.saver && CoveringOwnerOf(window) == lock.saver
                              ? WidgetOf(window)
                              : nullptr;
        if (widget == nullptr || !widget->isVisible() || widget->width() <= 0) {
            continue;
        }
        DrawnDialog d;
        d.widget = widget;
        d.picture = QImage(QSize(ToDevice(widget->width()), ToDevice(widget->height())),
                           QImage::Format_RGB32);
        d.picture.setDevicePixelRatio(ratio);
        d.picture.fill(Qt::black);
        widget->render(&d.picture, QPoint(), QRegion(), QWidget::DrawChildren);
        const QPoint offset = widget->geometry().topLeft() - primary.center();
        const int width = o.width * o.scale, height = o.height * o.scale;
        d.at = QPoint(
            std::clamp(width / 2 + ToDevice(offset.x()), 0, std::max(0, width - d.picture.width())),
            std::clamp(height / 2 + ToDevice(offset.y()), 0,
                       std::max(0, height - d.picture.height())));
        dialogs.push_back(std::move(d));
    }
    return dialogs;
}

bool AnyDialog(const WaylandLock& lock) {
    for (HWND window : TopLevelWindowsBottomUp()) {
        if (window != lock.saver && CoveringOwnerOf(window) == lock.saver) {
            QWidget* widget = WidgetOf(window);
            if (widget != nullptr && widget->isVisible()) {
                return true;
            }
        }
    }
    return false;
}

void FrameShown(void* data, wl_callback* callback, uint32_t) {
    auto* o = static_cast<LockOutput*>(data);
    wl_callback_destroy(callback);
    if (o->frame == callback) {
        o->frame = nullptr;
    }
}
const wl_callback_listener kFrameListener = {FrameShown};

// Puts the frame (and the dialogs, on the output that shows them) on one output, when
// something changed and the compositor has shown the last one.
void PresentOutput(WaylandLock& lock, LockOutput& o, const EmulatedSurface* surface,
                   std::vector<DrawnDialog> dialogs) {
    if (!o.configured || o.surface == nullptr) {
        return;
    }
    if (o.frame != nullptr && ++o.refreshesWaited < kMostRefreshesWaited) {
        return; // the compositor has not shown the last one yet
    }
    const bool stale = surface != nullptr && o.shown.Stale(*surface);
    if (!o.again && !stale && dialogs == o.dialogs) {
        return;
    }
    const int width = o.width * o.scale, height = o.height * o.scale;
    size_t k = 0;
    while (k < o.buffers.size() && o.buffers[k].busy) {
        ++k;
    }
    if (k == o.buffers.size()) {
        return; // every buffer is still the compositor's
    }
    Buffer& b = o.buffers[k];
    if (b.buffer == nullptr || b.width != width || b.height != height) {
        o.converted[k].Invalidate();
        if (!MakeBuffer(lock.shm, b, width, height)) {
            return;
        }
    }
    auto* pixels = static_cast<uint32_t*>(b.pixels);
    WindowFacts facts;
    ReadWindowFacts(lock.saver, &facts);
    const int surfaceWidth = facts.clientWidth, surfaceHeight = facts.clientHeight;
    if (surface == nullptr || surfaceWidth <= 0 || surfaceHeight <= 0) {
        std::memset(pixels, 0, b.bytes);
    } else {
        // The output's part of the saver's surface; an output beyond it (plugged in while
        // the saver runs) shows the surface again from its other side, a picture of the
        // same tiles flowing from its first frame, rather than a black one.
        const QPoint origin(ToDevice(o.x - lock.origin.x()), ToDevice(o.y - lock.origin.y()));
        const auto wrap = [](int v, int size) { return ((v % size) + size) % size; };
        for (int row = 0; row < height;) {
            const int top = wrap(origin.y() + row, surfaceHeight);
            const int rows = std::min(surfaceHeight - top, height - row);
            for (int column = 0; column < width;) {
                const int left = wrap(origin.x() + column, surfaceWidth);
                const int columns = std::min(surfaceWidth - left, width - column);
                o.converted[k].Convert(*surface, QRect(left, top, columns, rows),
                                       pixels + size_t(row) * size_t(width) + size_t(column),
                                       size_t(width), QPoint(left, top));
                column += columns;
            }
            row += rows;
        }
        o.shown.MarkPresented(*surface);
    }
    if (!dialogs.empty()) {
        QImage target(static_cast<uchar*>(b.pixels), width, height, width * 4,
                      QImage::Format_RGB32);
        QPainter painter(&target);
        for (const DrawnDialog& d : dialogs) {
            painter.drawImage(d.at, d.picture);
        }
    }
    o.dialogs = std::move(dialogs);
    o.again = false;
    b.busy = true;
    wl_surface_attach(o.surface, b.buffer, 0, 0);
    wl_surface_damage(o.surface, 0, 0, INT32_MAX, INT32_MAX);
    if (o.frame != nullptr) {
        wl_callback_destroy(o.frame);
    }
    o.frame = wl_surface_frame(o.surface);
    wl_callback_add_listener(o.frame, &kFrameListener, &o);
    o.refreshesWaited = 0;
    wl_surface_commit(o.surface);
    if (lock.report != nullptr) {
        lock.report->Count(uint64_t(b.bytes), lock.newFrame);
        lock.newFrame = false;
    }
    o.drawn = true;
}

} // namespace

void SetScreenLockWanted(BOOL wanted) {
    lockWanted = wanted != 0;
}

bool WaylandLockOpen() {
    return openLock != nullptr;
}

bool LockPointerPosition(QPoint* global) {
    if (openLock == nullptr || !openLock->pointerKnown || openLock->pointerOutput == nullptr) {
        return false;
    }
    const LockOutput& o = *openLock->pointerOutput;
    *global = QPoint(o.x + int(openLock->pointerAt.x()), o.y + int(openLock->pointerAt.y()));
    return true;
}

WaylandLockPtr OpenWaylandLock(HWND saver, PresentReport* report) {
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    const QByteArray chosen = qgetenv("PLIMORA_WAYLAND_LOCK");
    if (openLock != nullptr || native == nullptr || chosen == "none" ||
        !QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        return nullptr;
    }
    auto* display = static_cast<wl_display*>(native->nativeResourceForIntegration("wl_display"));
    if (display == nullptr) {
        return nullptr;
    }
    WaylandLockPtr lock(new WaylandLock);
    lock->saver = saver;
    lock->display = display;
    // The globals and the outputs' first descriptions come on a queue of this lock's own,
    // so that waiting for them dispatches none of Qt's events; from then on everything of
    // the lock's answers on Qt's queue, dispatched as the compositor's events come.
    lock->setup = wl_display_create_queue(display);
    auto* wrapped = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapped), lock->setup);
    lock->registry = wl_display_get_registry(wrapped);
    wl_proxy_wrapper_destroy(wrapped);
    wl_registry_add_listener(lock->registry, &kRegistryListener, lock.get());
    lock->report = report;
    lock->origin = DesktopGeometry().topLeft();
    if (wl_display_roundtrip_queue(display, lock->setup) < 0 ||
        wl_display_roundtrip_queue(display, lock->setup) < 0 || lock->compositor == nullptr ||
        lock->shm == nullptr ||
        (lock->lockManager == nullptr &&
         (lock->layerShell == nullptr || lock->inhibitManager == nullptr))) {
        return nullptr;
    }
    if (chosen == "layer-shell" && lock->layerShell != nullptr && lock->inhibitManager != nullptr) {
        if (lock->lockManager != nullptr) {
            ext_session_lock_manager_v1_destroy(lock->lockManager);
            lock->lockManager = nullptr;
        }
    } else if (chosen == "session-lock" && lock->lockManager == nullptr) {
        return nullptr;
    }
    MoveToQtQueue(lock->registry);
    MoveToQtQueue(lock->compositor);
    MoveToQtQueue(lock->shm);
    MoveToQtQueue(lock->seat);
    MoveToQtQueue(lock->lockManager);
    MoveToQtQueue(lock->layerShell);
    MoveToQtQueue(lock->inhibitManager);
    for (auto& o : lock->outputs) {
        MoveToQtQueue(o->output);
    }
    lock->ready = true;
    lock->keys = std::make_unique<LockKeyboard>(saver);
    openLock = lock.get();
    // The disabled windows of the lock (the prompt under its notice) refuse their input,
    // in place of Qt's modality.
    RefuseDisabledInput();
    if (lock->lockManager != nullptr) {
        // The session is locked first; each output's lock surface then comes.
        lock->sessionLock = ext_session_lock_manager_v1_lock(lock->lockManager);
        ext_session_lock_v1_add_listener(lock->sessionLock, &kSessionLockListener, lock.get());
    } else {
        // No other client gets input from now on; the overlay surfaces cover every output.
        lock->inhibitor = zwlr_input_inhibit_manager_v1_get_inhibitor(lock->inhibitManager);
    }
    for (auto& o : lock->outputs) {
        MakeRole(*o);
    }
    TakeSeatDevices(*lock);
    wl_display_flush(display);
    return lock;
}

void PresentOnLock(WaylandLock& lock) {
    const EmulatedSurface* surface = WindowSurface(lock.saver);
    const bool dialogsUp = AnyDialog(lock);
    if (!dialogsUp) {
        lock.dialogOutput = nullptr;
    } else if (lock.dialogOutput == nullptr) {
        // The dialogs open where the pointer is, else on the first output.
        lock.dialogOutput = lock.pointerOutput;
        for (auto& o : lock.outputs) {
            if (lock.dialogOutput == nullptr && o->configured) {
                lock.dialogOutput = o.get();
            }
        }
    }
    ShowCursor(lock, dialogsUp);
    lock.newFrame = true;
    bool everyOutputDrawn = true; // with no output at all, nothing shows the desktop
    for (auto& o : lock.outputs) {
        PresentOutput(lock, *o, surface,
                      o.get() == lock.dialogOutput ? DialogsOn(lock, *o)
                                                   : std::vector<DrawnDialog>{});
        everyOutputDrawn = everyOutputDrawn && o->drawn;
    }
    // The overlays hold the screen once each output has shown one (the session lock says
    // so itself).
    if (lock.sessionLock == nullptr && everyOutputDrawn) {
        ReportScreenLocked();
    }
    wl_display_flush(lock.display);
}

void WaylandLockDeleter::operator()(WaylandLock* lock) const {
    if (lock == nullptr) {
        return;
    }
    if (openLock == lock) {
        openLock = nullptr;
    }
    while (!lock->outputs.empty()) {
        DropOutput(*lock, lock->outputs.back().get());
    }
    // The saver ends: the session is unlocked, and other clients get input again.
    if (lock->sessionLock != nullptr) {
        if (lock->locked) {
            ext_session_lock_v1_unlock_and_destroy(lock->sessionLock);
        } else {
            ext_session_lock_v1_destroy(lock->sessionLock);
        }
    }
    if (lock->inhibitor != nullptr) {
        zwlr_input_inhibitor_v1_destroy(lock->inhibitor);
    }
    if (lock->cursorSurface != nullptr) {
        wl_surface_destroy(lock->cursorSurface);
    }
    DropBuffer(lock->cursorBuffer);
    if (lock->keyboard != nullptr) {
        wl_keyboard_destroy(lock->keyboard);
    }
    if (lock->pointer != nullptr) {
        wl_pointer_destroy(lock->pointer);
    }
    const auto destroy = [](void* proxy) {
        if (proxy != nullptr) {
            wl_proxy_destroy(static_cast<wl_proxy*>(proxy));
        }
    };
    destroy(lock->seat);
    destroy(lock->lockManager);
    destroy(lock->layerShell);
    destroy(lock->inhibitManager);
    destroy(lock->shm);
    destroy(lock->compositor);
    destroy(lock->registry);
    // The unlock reaches the compositor before the program goes on to end.
    if (lock->display != nullptr) {
        wl_display_roundtrip_queue(lock->display, lock->setup);
    }
    if (lock->setup != nullptr) {
        wl_event_queue_destroy(lock->setup);
    }
    delete lock;
}

// ---- the full-screen window where the compositor offers no lock ----

namespace {

struct ShortcutsInhibit {
    wl_event_queue* queue = nullptr;
    wl_seat* seat = nullptr;
    zwp_keyboard_shortcuts_inhibit_manager_v1* manager = nullptr;
};

void InhibitGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface,
                   uint32_t) {
    auto& s = *static_cast<ShortcutsInhibit*>(data);
    if (s.seat == nullptr && std::strcmp(interface, wl_seat_interface.name) == 0) {
        s.seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    } else if (s.manager == nullptr &&
               std::strcmp(interface, zwp_keyboard_shortcuts_inhibit_manager_v1_interface.name) ==
                   0) {
        s.manager = static_cast<zwp_keyboard_shortcuts_inhibit_manager_v1*>(wl_registry_bind(
            registry, name, &zwp_keyboard_shortcuts_inhibit_manager_v1_interface, 1));
    }
}
void InhibitGlobalRemoved(void*, wl_registry*, uint32_t) {}
const wl_registry_listener kInhibitRegistryListener = {InhibitGlobal, InhibitGlobalRemoved};

} // namespace

void ProtectFullScreenWindow(QWindow* window) {
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    if (window == nullptr || native == nullptr ||
        !QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        return;
    }
    if (lockWanted && !fallbackSaid) {
        fallbackSaid = true;
        std::fprintf(stderr, "quenva: this desktop lets no program lock the screen: the password "
                             "ends the saver, but the session is not locked\n");
    }
    auto* display = static_cast<wl_display*>(native->nativeResourceForIntegration("wl_display"));
    auto* surface = static_cast<wl_surface*>(native->nativeResourceForWindow("surface", window));
    if (display == nullptr || surface == nullptr) {
        return;
    }
    // Bound once; the inhibitor lives with the program, as the window does.
    static ShortcutsInhibit inhibit;
    if (inhibit.queue == nullptr) {
        inhibit.queue = wl_display_create_queue(display);
        auto* wrapped = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
        wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapped), inhibit.queue);
        wl_registry* registry = wl_display_get_registry(wrapped);
        wl_proxy_wrapper_destroy(wrapped);
        wl_registry_add_listener(registry, &kInhibitRegistryListener, &inhibit);
        wl_display_roundtrip_queue(display, inhibit.queue);
        wl_registry_destroy(registry);
    }
    if (inhibit.manager == nullptr || inhibit.seat == nullptr) {
        return;
    }
    zwp_keyboard_shortcuts_inhibit_manager_v1_inhibit_shortcuts(inhibit.manager, surface,
                                                                inhibit.seat);
    wl_display_flush(display);
}
