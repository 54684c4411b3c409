// A client that sends the test compositor random requests of the lock, the shell and the
// core protocol, mostly valid ones, in a random order: surfaces, lock surfaces, buffers of
// the right and the wrong size, acks of real and made-up serials, subsurfaces, windows,
// locks taken, unlocked and dropped, objects destroyed in any order. Each protocol error
// ends a connection and the next round starts on a new one.
//
//   chaos_client SEED ROUNDS
//
// It prints one line a round ("round N: M requests, ok" or "..., error INTERFACE CODE")
// and ends with 0; the test
// looks at the compositor, which must live through all of it.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

#include <wayland-client.h>

#include "ext-session-lock-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace {

// The state behind every random choice, set once from SEED and carried on from round to round, so
// what round 5 draws depends on the rounds before it.
uint64_t random_state = 1;
uint32_t next_random() {
    random_state = random_state * 6364136223846793005ull + 1442695040888963407ull;
    // The low bits of such a generator repeat after short cycles, so the top 31 are used; the
    // result stays below 2^31.
    return static_cast<uint32_t>(random_state >> 33);
}
// An index below COUNT. An empty list gives 0 too, which is no valid index there, so callers check
// for emptiness first.
size_t pick(size_t count) {
    return count == 0 ? 0 : next_random() % count;
}
// True in PERCENT of 100 draws: chance(30) holds for remainders 0 to 29.
bool chance(uint32_t percent) {
    return next_random() % 100 < percent;
}
// A wrong request now and then: rare enough that many rounds get far.
bool rarely() {
    return next_random() % 400 == 0;
}

// A lock as the events describe it. The listener holds its address, so it lives on the heap and is
// deleted only after its proxy is gone.
struct Lock {
    ext_session_lock_v1* object = nullptr;
    bool locked = false;
    bool finished = false;
    // The outputs this lock has asked a lock surface for. An entry stays when that lock surface is
    // destroyed, so the output still counts as covered.
    std::vector<wl_output*> covered;
};

// A lock surface and the wl_surface under it. SURFACE is null once the wl_surface was destroyed
// first; OBJECT is still live then and has to be freed.
struct LockSurface {
    ext_session_lock_surface_v1* object = nullptr;
    wl_surface* surface = nullptr;
    // What the latest configure asked for; zero until the first one arrives.
    uint32_t serial = 0, width = 0, height = 0;
    bool configured = false;
    // Whether SERIAL was acked. Each new configure clears it, so the next draw acks again.
    bool acked = false;
};

// An xdg window. TOPLEVEL stays null in the rare case where the xdg_surface gets no role object.
struct Window {
    wl_surface* surface = nullptr;
    xdg_surface* xdg = nullptr;
    xdg_toplevel* toplevel = nullptr;
    uint32_t serial = 0;
    bool configured = false;
    bool acked = false;
};

// A buffer in the round's pool, kept with its size so that some_buffer can find it again.
struct Buffer {
    wl_buffer* object = nullptr;
    int width = 0, height = 0;
};

// One connection's objects. Everything is kept until the round ends and then destroyed
// without requests; what a request destroyed is taken out of its list at once.
struct Round {
    // The globals stay null until global_added binds them. Only the compositor and shm are
    // required; act skips what needs one of the others.
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    wl_compositor* compositor = nullptr;
    wl_subcompositor* subcompositor = nullptr;
    wl_shm* shm = nullptr;
    xdg_wm_base* wm_base = nullptr;
    ext_session_lock_manager_v1* manager = nullptr;
    std::vector<wl_output*> outputs;
    // Surfaces without a role yet, and those that are subsurfaces.
    std::vector<wl_surface*> surfaces;
    // A child stays here after its wl_subsurface is destroyed, so it can still be drawn and chosen
    // as a parent.
    std::vector<wl_surface*> subsurface_surfaces;
    // Surfaces drawn without a role, which keep none.
    std::vector<wl_surface*> drawn;
    // The round owns these structs through plain pointers: whoever takes one out of its list must
    // delete it, and end_round deletes the rest.
    std::vector<LockSurface*> lock_surfaces;
    std::vector<Lock*> locks;
    std::vector<wl_subsurface*> subsurfaces;
    std::vector<Window*> windows;
    std::vector<Buffer> buffers;
    // Frame callbacks have no listener; they are kept only so that their proxies can be freed.
    std::vector<wl_callback*> callbacks;
    // Objects that a request made defunct without destroying them.
    std::vector<wl_proxy*> strays;
    wl_shm_pool* pool = nullptr;
    // The client's mapping of the pool's memory. Nothing is written to it, as only the sizes and
    // the order of requests matter here.
    void* memory = nullptr;
    size_t memory_size = 0;
};

// Called for each global during the first roundtrip in main. The versions bound are fixed, so the
// compositor must offer at least these; binding a higher version than the one announced is a
// protocol error.
void global_added(void* data, wl_registry* registry, uint32_t name, const char* interface,
                  uint32_t) {
    auto* round = static_cast<Round*>(data);
    const std::string which = interface;
    auto bind = [&](const wl_interface* type, uint32_t version) {
        return wl_registry_bind(registry, name, type, version);
    };
    if (which == wl_compositor_interface.name)
        round->compositor = static_cast<wl_compositor*>(bind(&wl_compositor_interface, 4));
    else if (which == wl_subcompositor_interface.name)
        round->subcompositor = static_cast<wl_subcompositor*>(bind(&wl_subcompositor_interface, 1));
    else if (which == wl_shm_interface.name)
        round->shm = static_cast<wl_shm*>(bind(&wl_shm_interface, 1));
    else if (which == xdg_wm_base_interface.name)
        round->wm_base = static_cast<xdg_wm_base*>(bind(&xdg_wm_base_interface, 1));
    else if (which == ext_session_lock_manager_v1_interface.name)
        round->manager = static_cast<ext_session_lock_manager_v1*>(
            bind(&ext_session_lock_manager_v1_interface, 1));
    else if (which == wl_output_interface.name)
        round->outputs.push_back(static_cast<wl_output*>(bind(&wl_output_interface, 3)));
}
// Does nothing, but it has to exist: libwayland aborts when an event meets a null entry in a
// listener. An output that goes away stays in the round's list.
void global_removed(void*, wl_registry*, uint32_t) {}
const wl_registry_listener registry_listener = {global_added, global_removed};

// Only notes the configure. The ack is left to draw_lock_surface, so other random requests can
// fall between the two, and a newer configure can replace a serial that was never acked.
void lock_surface_configure(void* data, ext_session_lock_surface_v1*, uint32_t serial,
                            uint32_t width, uint32_t height) {
    auto* lock_surface = static_cast<LockSurface*>(data);
    lock_surface->serial = serial;
    lock_surface->width = width;
    lock_surface->height = height;
    lock_surface->configured = true;
    lock_surface->acked = false;
}
const ext_session_lock_surface_v1_listener lock_surface_listener = {lock_surface_configure};

// Runs only while events are dispatched, so the flag can lag behind what the compositor has
// already granted.
void lock_locked(void* data, ext_session_lock_v1*) {
    static_cast<Lock*>(data)->locked = true;
}
void lock_finished(void* data, ext_session_lock_v1*) {
    static_cast<Lock*>(data)->finished = true;
}
const ext_session_lock_v1_listener lock_listener = {lock_locked, lock_finished};

// Notes the serial for act to ack later, in the same way as for lock surfaces.
void xdg_configure(void* data, xdg_surface*, uint32_t serial) {
    auto* window = static_cast<Window*>(data);
    window->serial = serial;
    window->configured = true;
    window->acked = false;
}
const xdg_surface_listener window_listener = {xdg_configure};

// Answers pings so that the compositor does not take the client for a hung one; this happens only
// within a roundtrip, where events are dispatched.
void wm_ping(void*, xdg_wm_base* base, uint32_t serial) {
    xdg_wm_base_pong(base, serial);
}
const xdg_wm_base_listener wm_listener = {wm_ping};

// Removes a random item and hands it to the caller, who must destroy it or put it in another list.
// The list must not be empty.
template <typename T>
T take(std::vector<T>& list) {
    const size_t at = pick(list.size());
    T item = list[at];
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(at));
    return item;
}

// Takes ITEM out of the list without destroying it; a list that lacks it stays as it was.
template <typename T>
void forget(std::vector<T>& list, T item) {
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

// A buffer of WIDTHxHEIGHT mostly, else of any size.
wl_buffer* some_buffer(Round& round, int width, int height) {
    // Callers pass 0, 0 to ask for a random size, each side from 1 to 64. A lock surface not
    // configured yet has size 0 and gets such a buffer too.
    if (width <= 0 || height <= 0 || rarely()) {
        width = 1 + static_cast<int>(pick(64));
        height = 1 + static_cast<int>(pick(64));
    }
    // One buffer per size is enough, so a repeated size reuses the first one, with the format
    // drawn for it then.
    for (const Buffer& buffer : round.buffers)
        if (buffer.width == width && buffer.height == height)
            return buffer.object;
    // The pool cannot hold it. A 2048x1536 buffer needs 12582912 bytes and just fits; anything
    // larger yields null, and draw_lock_surface then commits without attaching.
    if (static_cast<size_t>(width) * static_cast<size_t>(height) * 4 > round.memory_size)
        return nullptr;
    // All buffers start at offset 0 and so overlap in the pool, which does no harm as nothing is
    // drawn into them.
    wl_buffer* object =
        wl_shm_pool_create_buffer(round.pool, 0, width, height, width * 4,
                                  chance(50) ? WL_SHM_FORMAT_XRGB8888 : WL_SHM_FORMAT_ARGB8888);
    round.buffers.push_back({object, width, height});
    return object;
}

// Asks for a lock whether or not the round already has one, so several can compete. The manager
// must be bound. The listener is added before any events are dispatched, so none is missed.
Lock* new_lock(Round& round) {
    auto* lock = new Lock;
    lock->object = ext_session_lock_manager_v1_lock(round.manager);
    ext_session_lock_v1_add_listener(lock->object, &lock_listener, lock);
    round.locks.push_back(lock);
    return lock;
}

// A lock surface for LOCK on an output that it has none on yet (now and then one it has).
void new_lock_surface(Round& round, Lock* lock, wl_surface* surface) {
    wl_output* output = nullptr;
    // No break, so the last uncovered output wins: of A, B and C with C covered it is B.
    for (wl_output* each : round.outputs)
        if (std::find(lock->covered.begin(), lock->covered.end(), each) == lock->covered.end())
            output = each;
    // With all outputs covered, or now and then anyway, any output will do; the list must not be
    // empty here.
    if (output == nullptr || rarely())
        output = round.outputs[pick(round.outputs.size())];
    if (std::find(lock->covered.begin(), lock->covered.end(), output) != lock->covered.end() &&
        !rarely()) {
        // The function was given the surface, so when it makes no request it puts it back among
        // those without a role, or the proxy would be lost.
        round.surfaces.push_back(surface);
        return;
    }
    lock->covered.push_back(output);
    auto* lock_surface = new LockSurface;
    lock_surface->surface = surface;
    lock_surface->object = ext_session_lock_v1_get_lock_surface(lock->object, surface, output);
    ext_session_lock_surface_v1_add_listener(lock_surface->object, &lock_surface_listener,
                                             lock_surface);
    round.lock_surfaces.push_back(lock_surface);
}

// Acks a pending configure, then attaches a buffer of the configured size and commits. The rare
// branches each break one step: no ack, a commit before the ack, a wrong size or no buffer.
void draw_lock_surface(Round& round, LockSurface* lock_surface) {
    if (lock_surface->surface == nullptr)
        return;
    if (!lock_surface->acked && lock_surface->configured && !rarely()) {
        ext_session_lock_surface_v1_ack_configure(lock_surface->object, lock_surface->serial);
        lock_surface->acked = true;
    }
    // Not configured yet, or the ack was left out on purpose: mostly wait, but now and then commit
    // all the same, which the protocol forbids.
    if (!lock_surface->acked && !rarely())
        return;
    wl_buffer* buffer = some_buffer(round, static_cast<int>(lock_surface->width),
                                    static_cast<int>(lock_surface->height));
    if (buffer != nullptr && !rarely())
        wl_surface_attach(lock_surface->surface, buffer, 0, 0);
    if (chance(30))
        round.callbacks.push_back(wl_surface_frame(lock_surface->surface));
    wl_surface_commit(lock_surface->surface);
}

// One random request, now and then a wrong one.
void act(Round& round) {
    // Sixteen equal chances. Creating surfaces and drawing lock surfaces have two cases each, as
    // most other cases use up a fresh surface. A case whose objects are lacking sends nothing.
    switch (pick(16)) {
    case 0:
    case 1:
        round.surfaces.push_back(wl_compositor_create_surface(round.compositor));
        break;
    case 2:
        if (round.manager != nullptr && chance(30))
            new_lock(round);
        break;
    case 3:
        if (!round.locks.empty() && !round.surfaces.empty() && !round.outputs.empty())
            new_lock_surface(round, round.locks[pick(round.locks.size())], take(round.surfaces));
        break;
    case 4:
    case 5:
        if (!round.lock_surfaces.empty())
            draw_lock_surface(round, round.lock_surfaces[pick(round.lock_surfaces.size())]);
        break;
    case 6:
        // A surface without a role: drawn at any size, a scale, a frame callback.
        if (!round.surfaces.empty() || !round.subsurface_surfaces.empty()) {
            // With no fresh surface it must be a subsurface, and the check above ensures there is
            // one. Otherwise a fresh surface exists, so the take below never meets an empty list.
            const bool sub =
                round.surfaces.empty() || (!round.subsurface_surfaces.empty() && chance(50));
            // A surface without a role keeps none once drawn.
            wl_surface* surface = nullptr;
            if (sub) {
                surface = round.subsurface_surfaces[pick(round.subsurface_surfaces.size())];
            } else if (!round.drawn.empty() && chance(50)) {
                surface = round.drawn[pick(round.drawn.size())];
            } else {
                surface = take(round.surfaces);
                // Moved out of the fresh ones, so no later case tries to give it a role.
                round.drawn.push_back(surface);
            }
            if (chance(70))
                wl_surface_attach(surface, some_buffer(round, 0, 0), 0, 0);
            if (chance(20))
                wl_surface_set_buffer_scale(surface, 1);
            if (chance(30))
                round.callbacks.push_back(wl_surface_frame(surface));
            wl_surface_commit(surface);
        }
        break;
    case 7:
        // Only fresh surfaces are destroyed here; they have no role object that would have to go
        // before them.
        if (!round.surfaces.empty() && chance(40))
            wl_surface_destroy(take(round.surfaces));
        break;
    case 8:
        if (!round.lock_surfaces.empty() && chance(30)) {
            LockSurface* lock_surface = round.lock_surfaces[pick(round.lock_surfaces.size())];
            if (chance(30) && lock_surface->surface != nullptr) {
                // The surface goes first, its lock surface stays.
                wl_surface_destroy(lock_surface->surface);
                // The null tells draw_lock_surface and the choice of parents to pass over this
                // one, and keeps end_round from freeing the proxy twice.
                lock_surface->surface = nullptr;
                break;
            }
            forget(round.lock_surfaces, lock_surface);
            ext_session_lock_surface_v1_destroy(lock_surface->object);
            // The wl_surface has had its role and is not used again; it is only kept for end_round
            // to free.
            if (lock_surface->surface != nullptr)
                round.strays.push_back(reinterpret_cast<wl_proxy*>(lock_surface->surface));
            delete lock_surface;
        }
        break;
    case 9:
        // A lock let go of: unlocked once locked, else destroyed (rarely the wrong one).
        if (!round.locks.empty() && chance(20)) {
            Lock* lock = take(round.locks);
            // Usually rarely() is false, so a locked lock is unlocked and any other is destroyed.
            // When it is true the two swap: an unlock without a lock, or a locked one merely
            // destroyed, both protocol errors. The lock's surfaces stay in the round and go on
            // being drawn.
            if (lock->locked != rarely())
                ext_session_lock_v1_unlock_and_destroy(lock->object);
            else
                ext_session_lock_v1_destroy(lock->object);
            delete lock;
        }
        break;
    case 10:
        if (round.wm_base != nullptr && !round.surfaces.empty()) {
            auto* window = new Window;
            window->surface = take(round.surfaces);
            window->xdg = xdg_wm_base_get_xdg_surface(round.wm_base, window->surface);
            xdg_surface_add_listener(window->xdg, &window_listener, window);
            if (!rarely())
                window->toplevel = xdg_surface_get_toplevel(window->xdg);
            if (window->toplevel != nullptr && chance(40) && !round.outputs.empty())
                xdg_toplevel_set_fullscreen(window->toplevel,
                                            round.outputs[pick(round.outputs.size())]);
            // The first commit carries no buffer: xdg-shell sends the first configure in answer to
            // it, and a buffer may be attached only after that is acked.
            wl_surface_commit(window->surface);
            round.windows.push_back(window);
        }
        break;
    case 11:
        if (!round.windows.empty()) {
            Window* window = round.windows[pick(round.windows.size())];
            // Each configure is acked once; later draws go on under the same ack until a new
            // serial comes.
            if (window->configured && !window->acked) {
                xdg_surface_ack_configure(window->xdg, window->serial);
                window->acked = true;
            }
            if (window->acked || rarely()) {
                wl_buffer* buffer = some_buffer(round, 0, 0);
                if (buffer != nullptr)
                    wl_surface_attach(window->surface, buffer, 0, 0);
                wl_surface_commit(window->surface);
            }
        }
        break;
    case 12:
        if (!round.windows.empty() && chance(20)) {
            Window* window = take(round.windows);
            // The toplevel has to go before its xdg_surface. Now and then it is left alive to
            // break that order, and its proxy is then freed at the end of the round.
            if (window->toplevel != nullptr && !rarely())
                xdg_toplevel_destroy(window->toplevel);
            else if (window->toplevel != nullptr)
                round.strays.push_back(reinterpret_cast<wl_proxy*>(window->toplevel));
            xdg_surface_destroy(window->xdg);
            round.strays.push_back(reinterpret_cast<wl_proxy*>(window->surface));
            // Deleted after the xdg_surface proxy, whose listener holds this address.
            delete window;
        }
        break;
    case 13:
        // A subsurface of any surface: a window's, a lock surface's, another subsurface's.
        if (round.subcompositor != nullptr && !round.surfaces.empty()) {
            // A copy, as the other kinds of parent are added to it. Fresh surfaces are not among
            // them, so the child can never be its own parent or close a circle.
            std::vector<wl_surface*> parents = round.subsurface_surfaces;
            for (Window* window : round.windows)
                parents.push_back(window->surface);
            for (LockSurface* lock_surface : round.lock_surfaces)
                if (lock_surface->surface != nullptr)
                    parents.push_back(lock_surface->surface);
            if (parents.empty())
                break;
            // Taken only once a parent is certain; leaving the case after the take would lose the
            // surface.
            wl_surface* child = take(round.surfaces);
            wl_subsurface* sub = wl_subcompositor_get_subsurface(round.subcompositor, child,
                                                                 parents[pick(parents.size())]);
            // Each coordinate lies from -50 to 149, so children also stick out to the left of and
            // above their parents.
            wl_subsurface_set_position(sub, static_cast<int32_t>(pick(200)) - 50,
                                       static_cast<int32_t>(pick(200)) - 50);
            round.subsurfaces.push_back(sub);
            round.subsurface_surfaces.push_back(child);
        }
        break;
    case 14:
        // Only the role object goes; the child surface stays in its list and may still be drawn.
        if (!round.subsurfaces.empty() && chance(30))
            wl_subsurface_destroy(take(round.subsurfaces));
        break;
    case 15:
        // The whole right way at once: a lock, a surface for each output, acked and drawn
        // at the size asked for, once the configures are in.
        if (round.manager != nullptr && chance(30)) {
            Lock* lock = new_lock(round);
            // The lock surfaces from this index on belong to the new lock, so the loop below draws
            // those and no older ones.
            const size_t first = round.lock_surfaces.size();
            for (size_t i = 0; i < round.outputs.size(); ++i)
                new_lock_surface(round, lock, wl_compositor_create_surface(round.compositor));
            // Brings in the configures; without it the surfaces would have no serial or size to
            // draw with. A dead connection stays dead, so main sees the failure at its own next
            // roundtrip.
            if (wl_display_roundtrip(round.display) < 0)
                return;
            for (size_t i = first; i < round.lock_surfaces.size(); ++i)
                draw_lock_surface(round, round.lock_surfaces[i]);
        }
        break;
    }
}

// Frees all the round still holds. Each proxy must be in one list only, or it would be destroyed
// twice. The display goes last, since the proxies belong to it.
void end_round(Round& round) {
    // The objects go without requests: the connection may be dead already.
    auto drop = [](void* proxy) {
        if (proxy != nullptr)
            wl_proxy_destroy(static_cast<wl_proxy*>(proxy));
    };
    for (wl_callback* callback : round.callbacks)
        drop(callback);
    for (const Buffer& buffer : round.buffers)
        drop(buffer.object);
    for (wl_subsurface* sub : round.subsurfaces)
        drop(sub);
    for (Window* window : round.windows) {
        drop(window->toplevel);
        drop(window->xdg);
        drop(window->surface);
        delete window;
    }
    for (LockSurface* lock_surface : round.lock_surfaces) {
        drop(lock_surface->object);
        drop(lock_surface->surface);
        delete lock_surface;
    }
    for (wl_proxy* proxy : round.strays)
        drop(proxy);
    for (Lock* lock : round.locks) {
        drop(lock->object);
        delete lock;
    }
    for (wl_surface* surface : round.surfaces)
        drop(surface);
    for (wl_surface* surface : round.subsurface_surfaces)
        drop(surface);
    for (wl_surface* surface : round.drawn)
        drop(surface);
    for (wl_output* output : round.outputs)
        drop(output);
    drop(round.pool);
    for (void* global : {static_cast<void*>(round.compositor), static_cast<void*>(round.shm),
                         static_cast<void*>(round.subcompositor), static_cast<void*>(round.wm_base),
                         static_cast<void*>(round.manager), static_cast<void*>(round.registry)})
        drop(global);
    if (round.memory != nullptr)
        munmap(round.memory, round.memory_size);
    wl_display_disconnect(round.display);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: chaos_client SEED ROUNDS\n");
        return 2;
    }
    // Text that is no number gives seed 0, which works as well: the constant added in next_random
    // moves the state off zero.
    random_state = std::strtoull(argv[1], nullptr, 10);
    // Zero, a negative number or no number at all means no rounds, and the program ends with 0.
    const int rounds = std::atoi(argv[2]);
    for (int number = 1; number <= rounds; ++number) {
        Round round;
        round.display = wl_display_connect(nullptr);
        if (round.display == nullptr) {
            std::fprintf(stderr, "chaos_client: cannot connect in round %d\n", number);
            return 1;
        }
        round.registry = wl_display_get_registry(round.display);
        wl_registry_add_listener(round.registry, &registry_listener, &round);
        // The globals are announced and bound within this roundtrip, so the listener must be in
        // place before it and the checks come after.
        wl_display_roundtrip(round.display);
        if (round.compositor == nullptr || round.shm == nullptr) {
            std::fprintf(stderr, "chaos_client: no wl_compositor or wl_shm\n");
            end_round(round);
            return 1;
        }
        if (round.wm_base != nullptr)
            xdg_wm_base_add_listener(round.wm_base, &wm_listener, nullptr);
        // One pool, large enough for a lock surface on the largest test output.
        round.memory_size = 2048u * 1536u * 4u;
        const int fd = memfd_create("chaos-client", MFD_CLOEXEC);
        // If this fails the pool stays null, which the check below catches.
        if (fd >= 0 && ftruncate(fd, static_cast<off_t>(round.memory_size)) == 0) {
            round.memory =
                mmap(nullptr, round.memory_size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
            round.pool = wl_shm_create_pool(round.shm, fd, static_cast<int32_t>(round.memory_size));
        }
        if (fd >= 0)
            close(fd);
        if (round.memory == MAP_FAILED || round.pool == nullptr) {
            // MAP_FAILED is not null, and end_round would try to unmap it.
            round.memory = nullptr;
            end_round(round);
            return 1;
        }
        // Counts calls of act, not messages: one call may send nothing and another a whole lock
        // sequence.
        int requests = 0;
        bool failed = false;
        while (requests < 300 && !failed) {
            act(round);
            ++requests;
            // About one step in seven waits for the compositor. In between, requests pile up
            // against old state, and an error shows only at a later roundtrip, so the count
            // printed can go past the request that caused it.
            if (chance(15))
                failed = wl_display_roundtrip(round.display) < 0;
        }
        // Sends what is still queued and catches an error from the last steps.
        failed = failed || wl_display_roundtrip(round.display) < 0;
        std::string how = "ok";
        if (failed) {
            const wl_interface* interface = nullptr;
            uint32_t id = 0;
            // The interface stays null if the faulty object's proxy is already gone, or if the
            // connection broke without a protocol error; the latter prints "error destroyed 0".
            const uint32_t code = wl_display_get_protocol_error(round.display, &interface, &id);
            how = std::string("error ") + (interface != nullptr ? interface->name : "destroyed") +
                  " " + std::to_string(code);
        }
        std::printf("round %d: %d requests, %s\n", number, requests, how.c_str());
        // Output to a pipe is buffered; flushing lets the reader see each finished round even if a
        // later one hangs.
        std::fflush(stdout);
        end_round(round);
    }
    return 0;
}
