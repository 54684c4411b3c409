// The full-screen window of a compositor that offers no lock: the compositor's own
// shortcuts are passed to it where the compositor offers that, and a saver that was to
// lock the screen says that it cannot.

#include "platform/qt/wayland_lock.h"

#include "platform/resource_tables.h"
#include "platform/screen_lock.h"

#include <QGuiApplication>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>

#include <wayland-client.h>

#include "keyboard-shortcuts-inhibit-unstable-v1-client.h"

#include <cstdio>
#include <cstring>
#include <set>

namespace {

bool lockWanted = false;
bool fallbackSaid = false;

} // namespace

void SetScreenLockWanted(BOOL wanted) {
    lockWanted = wanted != 0;
}

namespace {

struct ShortcutsInhibit {
    wl_event_queue* queue = nullptr;
    wl_seat* seat = nullptr;
    zwp_keyboard_shortcuts_inhibit_manager_v1* manager = nullptr;
    // The surfaces inhibited so far: a second inhibitor for one surface is an error of the
    // protocol, which ends the program's connection.
    std::set<wl_surface*> surfaces;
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
        std::fprintf(stderr,
                     "%s: this desktop lets no program lock the screen: the password ends the "
                     "saver, but the session is not locked\n",
                     ProgramResources().facts.programName);
        // A start that waits for the lock must not take this window for one.
        ReportScreenNotLocked();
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
    if (inhibit.manager == nullptr || inhibit.seat == nullptr ||
        !inhibit.surfaces.insert(surface).second) {
        return;
    }
    zwp_keyboard_shortcuts_inhibit_manager_v1_inhibit_shortcuts(inhibit.manager, surface,
                                                                inhibit.seat);
    wl_display_flush(display);
}
