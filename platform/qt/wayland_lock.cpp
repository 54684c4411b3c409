#include "platform/qt/wayland_lock.h"

#include "platform/core/window_system.h"
#include "platform/messages.h"
#include "platform/qt/qt_platform.h"
#include "platform/qt/wayland_lock_parts.h"
#include "platform/resource_tables.h"
#include "platform/screen_lock.h"
#include "platform/window.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <qpa/qplatformnativeinterface.h>

#include <wayland-client.h>

#include "ext-session-lock-v1-client.h"
#include "wlr-input-inhibitor-unstable-v1-client.h"
#include "wlr-layer-shell-unstable-v1-client.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// The versions spoken: the first that has everything used here.
constexpr uint32_t kCompositorVersion = 4; // buffer scale
constexpr uint32_t kSeatVersion = 5;       // key repeat information
constexpr uint32_t kOutputVersion = 2;     // scale, and done after each change
constexpr uint32_t kLayerShellVersion = 1;
// The namespace by which the compositor knows the overlay surfaces.
constexpr char kLayerNamespace[] = "lockscreen";

WaylandLock* openLock = nullptr;

// ---- the outputs' surfaces ----

void MakeRole(LockOutput& o);

void DropOutput(WaylandLock& lock, LockOutput* o) {
    DropLockSurface(*o);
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
    DropLockSurface(*o);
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
    o.surfaceScale = 1; // a new surface's; the first buffer sets the output's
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
// ---- the session lock ----

void SessionLocked(void* data, ext_session_lock_v1*) {
    static_cast<WaylandLock*>(data)->locked = true;
    ReportScreenLocked();
}
// The compositor refuses the lock (another program holds one) or ends it: the saver ends,
// never locking over another lock. A lock that was locked is still ended with
// unlock_and_destroy: a plain destroy after `locked` is an error of the protocol.
void SessionFinished(void* data, ext_session_lock_v1*) {
    auto& lock = *static_cast<WaylandLock*>(data);
    if (!lock.locked) {
        std::fprintf(stderr, "%s: the session is locked already; the saver ends\n",
                     ProgramResources().facts.programName);
    }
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
        wl_seat_add_listener(lock.seat, &kLockSeatListener, &lock);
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
} // namespace

void DropLockSurface(LockOutput& o) {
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
    for (LockBuffer& b : o.buffers) {
        DropLockBuffer(b);
    }
    o.configured = false;
    o.dialogs.clear();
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
    const bool overlays = lock->layerShell != nullptr && lock->inhibitManager != nullptr;
    if ((chosen == "layer-shell" && !overlays) ||
        (chosen == "session-lock" && !lock->lockManager)) {
        return nullptr; // the full-screen window, as where neither is offered
    }
    if (chosen == "layer-shell" && lock->lockManager != nullptr) {
        ext_session_lock_manager_v1_destroy(lock->lockManager);
        lock->lockManager = nullptr;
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
    // Asked of Qt only where they are: it has no answer for a seat or a keyboard that the
    // compositor does not offer.
    const bool qtKeyboard = (lock->seatCapabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0;
    for (const char* name : {"wl_seat", "wl_keyboard"}) {
        if (lock->seat == nullptr || (!qtKeyboard && std::strcmp(name, "wl_keyboard") == 0)) {
            break;
        }
        auto* proxy = static_cast<wl_proxy*>(native->nativeResourceForIntegration(name));
        if (proxy == nullptr) {
            break;
        }
        if (lock->qtHeld == nullptr) {
            lock->qtHeld = wl_display_create_queue(display);
        }
        wl_proxy_set_queue(proxy, lock->qtHeld);
        lock->qtProxies.push_back(proxy);
    }
    openLock = lock.get();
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
    DropLockBuffer(lock->cursorBuffer);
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
    // Qt's seat and keyboard go back to Qt; what came for them meanwhile is dropped.
    for (wl_proxy* proxy : lock->qtProxies) {
        wl_proxy_set_queue(proxy, nullptr);
    }
    if (lock->qtHeld != nullptr) {
        wl_event_queue_destroy(lock->qtHeld);
    }
    delete lock;
}
