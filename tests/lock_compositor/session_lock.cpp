// ext_session_lock_manager_v1, checked strictly on the client's side.
//
// A lock asked for while the session is unlocked (or while it stays locked after its lock
// client went away) takes the session: from then on only its lock surfaces are shown and
// get input, and every other output shows the lock colour. `locked` goes out at once, as
// the protocol has it ("either this event or the finished event will be sent immediately"),
// or, with --locked-when covered, once every output shows a lock surface of its size, as a
// compositor does that waits for the lock's first frame. A lock asked for while another
// client holds the session gets `finished`.
//
// Every protocol error of the lock's interfaces is sent to the client and recorded as a
// breach; so is an output that the lock leaves without a lock surface of its size for
// longer than the grace period (from the lock, or from the output's arrival).
#include "compositor.h"

#include <algorithm>
#include <cstdio>

#include "ext-session-lock-v1-server-protocol.h"

namespace lockcomp {
namespace {

// The size is kept with the serial because several configures can be in flight with different
// sizes, and an ack names only the serial.
struct SentConfigure {
    uint32_t serial;
    int width, height;
};

// The configures a lock surface was sent and has not acknowledged yet, oldest first.
std::vector<std::pair<LockSurface*, SentConfigure>> unacked;

SessionLock* lock_of(wl_resource* resource) {
    return static_cast<SessionLock*>(wl_resource_get_user_data(resource));
}

LockSurface* lock_surface_of(wl_resource* resource) {
    return static_cast<LockSurface*>(wl_resource_get_user_data(resource));
}

std::string output_name(const Output* output) {
    return output == nullptr ? "(no output)" : output->name;
}

// The flag set here decides which way out the client has: lock_destroy refuses once it is set,
// lock_unlock_and_destroy refuses until it is. Leaving Session::Locking also keeps
// check_lock_coverage from sending `locked` a second time.
void send_locked(SessionLock* lock) {
    lock->lockedSent = true;
    compositor->session = Session::Locked;
    ext_session_lock_v1_send_locked(lock->resource);
}

// Sent once when the lock surface is made and again whenever its output is resized. The sent size
// is only what the client was asked for; commits are judged by the size it acknowledged.
void send_configure(LockSurface* lock_surface) {
    const Output* output = lock_surface->output;
    const SentConfigure sent{wl_display_next_serial(compositor->display), output->logicalWidth(),
                             output->logicalHeight()};
    lock_surface->sentSerial = sent.serial;
    lock_surface->sentWidth = sent.width;
    lock_surface->sentHeight = sent.height;
    // Appending keeps the list oldest first, and the entry stays until an ack uses it up or the
    // lock surface is destroyed.
    unacked.emplace_back(lock_surface, sent);
    ext_session_lock_surface_v1_send_configure(lock_surface->resource, sent.serial,
                                               static_cast<uint32_t>(sent.width),
                                               static_cast<uint32_t>(sent.height));
}

// Must run before a lock surface is deleted: the entries hold raw pointers, and a later lock
// surface at the same address would otherwise inherit its configures.
void forget_configures(LockSurface* lock_surface) {
    unacked.erase(std::remove_if(unacked.begin(), unacked.end(),
                                 [&](const auto& entry) { return entry.first == lock_surface; }),
                  unacked.end());
}

// --- lock surfaces ---

void lock_surface_destroy(wl_client*, wl_resource* resource) {
    // The cleanup is in lock_surface_destroyed, which libwayland also runs when the client
    // disconnects, so both ways end the same.
    wl_resource_destroy(resource);
}

// Say serial 5 was sent for 1920x1080 and serial 8 for 1280x720. Acknowledging 8 stores 1280x720
// and uses up both entries, so a later ack of 5 is a breach; acknowledging 5 first leaves 8 open.
void lock_surface_ack_configure(wl_client*, wl_resource* resource, uint32_t serial) {
    LockSurface* lock_surface = lock_surface_of(resource);
    auto found = std::find_if(unacked.begin(), unacked.end(), [&](const auto& entry) {
        return entry.first == lock_surface && entry.second.serial == serial;
    });
    // Acknowledging the same serial twice ends here too, because the first ack erased the entry;
    // so does a serial that was sent to a different lock surface.
    if (found == unacked.end()) {
        breach("invalid_serial: the lock surface on " + output_name(lock_surface->output) +
                   " acknowledged serial " + std::to_string(serial) +
                   ", which is no configure of its own still unacknowledged",
               resource, EXT_SESSION_LOCK_SURFACE_V1_ERROR_INVALID_SERIAL);
        return;
    }
    lock_surface->acked = true;
    lock_surface->ackedSerial = serial;
    // The size has to be copied out before the loop below, since erasing from the vector
    // invalidates `found`.
    lock_surface->ackedWidth = found->second.width;
    lock_surface->ackedHeight = found->second.height;
    // This configure and every older one of the surface are used up.
    for (auto entry = unacked.begin(); entry != unacked.end();) {
        // The signed difference keeps the order right when the serial counter wraps: an entry
        // 0xFFFFFFFE against serial 2 gives -4, so it still counts as older.
        const bool older = entry->first == lock_surface &&
                           static_cast<int32_t>(entry->second.serial - serial) <= 0;
        entry = older ? unacked.erase(entry) : entry + 1;
    }
}

const struct ext_session_lock_surface_v1_interface lock_surface_impl = {lock_surface_destroy,
                                                                        lock_surface_ack_configure};

// Runs for the destroy request and for a client that went away. Everything here that points at the
// lock surface is cleared before the delete: the open configures, the lock's list, the wl_surface
// and the seat's clicked lock surface.
void lock_surface_destroyed(wl_resource* resource) {
    LockSurface* lock_surface = lock_surface_of(resource);
    forget_configures(lock_surface);
    // Null when the lock was destroyed first, because lock_destroyed clears this pointer in the
    // surfaces that outlive it.
    if (lock_surface->lock != nullptr) {
        auto& list = lock_surface->lock->surfaces;
        list.erase(std::remove(list.begin(), list.end(), lock_surface), list.end());
    }
    // Only the link is cut. The surface keeps Role::Lock, so it is refused a second lock surface
    // or an xdg_surface, and surface_committed no longer runs the lock checks on it.
    if (lock_surface->surface != nullptr)
        lock_surface->surface->lock = nullptr;
    if (compositor->seat.clickedLock == lock_surface)
        compositor->seat.clickedLock = nullptr;
    delete lock_surface;
    update_focus();
}

// --- locks ---

void lock_destroy(wl_client*, wl_resource* resource) {
    SessionLock* lock = lock_of(resource);
    if (lock->lockedSent) {
        breach("invalid_destroy: the lock was destroyed after `locked` instead of unlocked",
               resource, EXT_SESSION_LOCK_V1_ERROR_INVALID_DESTROY);
        return;
    }
    // Must be set before the resource is destroyed: lock_destroyed runs inside that call and reads
    // it to tell a lock given up from a client that vanished.
    lock->requestedDestroy = true;
    wl_resource_destroy(resource);
}

// Every check comes before the object is made, so a refused request leaves no state behind. A lock
// that got `finished` may still make lock surfaces; they are configured like the others but not
// shown, as only the owner's surfaces are.
void lock_get_lock_surface(wl_client* client, wl_resource* resource, uint32_t id,
                           wl_resource* surface_resource, wl_resource* output_resource) {
    SessionLock* lock = lock_of(resource);
    Surface* surface = surface_of(surface_resource);
    Output* output = output_of(output_resource);
    // The xdg pointer is tested as well because a surface with an xdg_surface but no toplevel or
    // popup yet still has Role::None.
    if (surface->role != Role::None || surface->xdg != nullptr) {
        breach("role: a lock surface on " + output_name(output) +
                   " asked for with a surface that already has a role",
               resource, EXT_SESSION_LOCK_V1_ERROR_ROLE);
        return;
    }
    // Any earlier commit counts, even one without a buffer. An attach still waiting for its commit
    // counts only if it carries a buffer; a pending null attach is let through.
    if (surface->everCommitted || surface->hasBuffer ||
        (surface->pendingAttach && surface->pendingBuffer != nullptr)) {
        breach("already_constructed: a lock surface on " + output_name(output) +
                   " asked for with a surface that has a buffer attached or committed",
               resource, EXT_SESSION_LOCK_V1_ERROR_ALREADY_CONSTRUCTED);
        return;
    }
    // The search covers this lock's surfaces alone, so two locks may each have one for the same
    // output.
    for (const LockSurface* other : lock->surfaces) {
        if (other->output == output) {
            breach("duplicate_output: a second lock surface for " + output_name(output), resource,
                   EXT_SESSION_LOCK_V1_ERROR_DUPLICATE_OUTPUT);
            return;
        }
    }
    wl_resource* object = wl_resource_create(client, &ext_session_lock_surface_v1_interface,
                                             wl_resource_get_version(resource), id);
    if (object == nullptr) {
        wl_client_post_no_memory(client);
        return;
    }
    auto* lock_surface = new LockSurface;
    lock_surface->resource = object;
    lock_surface->surface = surface;
    lock_surface->output = output;
    lock_surface->lock = lock;
    lock_surface->order = ++compositor->lockSurfaceOrder;
    surface->role = Role::Lock;
    surface->lock = lock_surface;
    lock->surfaces.push_back(lock_surface);
    // From here on the resource owns the lock surface, and lock_surface_destroyed deletes it.
    wl_resource_set_implementation(object, &lock_surface_impl, lock_surface,
                                   lock_surface_destroyed);
    // The client needs this first configure before it can commit: lock_surface_commit refuses a
    // commit until one has been acknowledged.
    send_configure(lock_surface);
}

void lock_unlock_and_destroy(wl_client*, wl_resource* resource) {
    SessionLock* lock = lock_of(resource);
    if (!lock->lockedSent) {
        breach("invalid_unlock: unlock_and_destroy before `locked` was sent", resource,
               EXT_SESSION_LOCK_V1_ERROR_INVALID_UNLOCK);
        return;
    }
    // Giving up ownership before the resource is destroyed is what unlocks: lock_destroyed then
    // finds another owner or none, and does not mark the session abandoned.
    if (compositor->owner == lock) {
        compositor->owner = nullptr;
        compositor->session = Session::Unlocked;
    }
    lock->requestedDestroy = true;
    wl_resource_destroy(resource);
}

const struct ext_session_lock_v1_interface lock_impl = {lock_destroy, lock_get_lock_surface,
                                                        lock_unlock_and_destroy};

// Reached by both destroying requests and by a client that goes away. Lock surfaces can outlive
// their lock, so they are detached, not deleted; their own resources delete them.
void lock_destroyed(wl_resource* resource) {
    SessionLock* lock = lock_of(resource);
    for (LockSurface* lock_surface : lock->surfaces)
        lock_surface->lock = nullptr;
    auto& locks = compositor->locks;
    locks.erase(std::remove(locks.begin(), locks.end(), lock), locks.end());
    if (compositor->owner == lock) {
        compositor->owner = nullptr;
        // A lock that took over an abandoned session must not unlock it by giving up. If client A
        // locks and crashes, and B locks but destroys its lock before `locked`, tookOver sends the
        // session back to Abandoned. A client that disconnects before `locked` also leaves it
        // Abandoned, as requestedDestroy is false.
        if (lock->requestedDestroy && !lock->lockedSent && !lock->tookOver) {
            // Given up before it was locked: nothing was ever handed to this client.
            compositor->session = Session::Unlocked;
        } else {
            // Its client went away (or was sent a protocol error) without unlocking: the
            // session stays locked, as the protocol requires.
            compositor->session = Session::Abandoned;
            std::fprintf(stderr, "lock_compositor: the lock client went away while locked: "
                                 "the session stays locked\n");
        }
    }
    delete lock;
    update_focus();
}

void manager_destroy(wl_client*, wl_resource* resource) {
    wl_resource_destroy(resource);
}

void manager_lock(wl_client* client, wl_resource* resource, uint32_t id) {
    wl_resource* object = wl_resource_create(client, &ext_session_lock_v1_interface,
                                             wl_resource_get_version(resource), id);
    if (object == nullptr) {
        wl_client_post_no_memory(client);
        return;
    }
    auto* lock = new SessionLock;
    lock->resource = object;
    lock->client = client;
    // Listed even if it is about to get `finished`, so that lock_output_resized reaches its
    // surfaces as well.
    compositor->locks.push_back(lock);
    wl_resource_set_implementation(object, &lock_impl, lock, lock_destroyed);
    // The test is for any owner, so a second lock from the very client that holds the session is
    // finished as well.
    if (compositor->owner != nullptr) {
        // Another client holds the session.
        lock->finishedSent = true;
        ext_session_lock_v1_send_finished(object);
        return;
    }
    // Has to be read before the session state is overwritten two lines further down.
    lock->tookOver = compositor->session == Session::Abandoned;
    compositor->owner = lock;
    compositor->session = Session::Locking;
    // Starts the grace period for every output already present; the reports are reset below so
    // that each output can be reported anew under this lock.
    compositor->lockedAt = now_ms();
    compositor->seat.clickedLock = nullptr;
    for (auto& output : compositor->outputs)
        output->uncoveredReported = false;
    // With the other setting the session stays in Locking until check_lock_coverage finds every
    // output covered.
    if (compositor->options.lockedWhen == LockedWhen::Immediately)
        send_locked(lock);
    update_focus();
}

const struct ext_session_lock_manager_v1_interface manager_impl = {manager_destroy, manager_lock};

void bind_manager(wl_client* client, void*, uint32_t version, uint32_t id) {
    wl_resource* resource = wl_resource_create(client, &ext_session_lock_manager_v1_interface,
                                               static_cast<int>(version), id);
    if (resource == nullptr) {
        wl_client_post_no_memory(client);
        return;
    }
    wl_resource_set_implementation(resource, &manager_impl, nullptr, nullptr);
}

// Stricter than shown_lock_surface: a lock surface of the wrong size is shown but does not cover
// its output.
bool covered(const Output* output) {
    const SessionLock* lock = compositor->owner;
    if (lock == nullptr)
        return false;
    for (const LockSurface* lock_surface : lock->surfaces)
        if (lock_surface->output == output && lock_surface_fits(lock_surface))
            return true;
    return false;
}

} // namespace

// True from the moment a lock is accepted, before `locked` is sent, and also while the session is
// abandoned.
bool session_hides_windows() {
    return compositor->session != Session::Unlocked;
}

// Compares with the output's present size, not the acknowledged one, so a surface stops fitting as
// soon as its output is resized, until a buffer of the new size is committed.
bool lock_surface_fits(const LockSurface* lock_surface) {
    const Surface* surface = lock_surface->surface;
    const Output* output = lock_surface->output;
    return surface != nullptr && output != nullptr && surface->hasBuffer &&
           surface->width() == output->logicalWidth() &&
           surface->height() == output->logicalHeight();
}

// Null while the session is locked means that the output has nothing of the lock to show, which is
// the case for every output once the lock client is gone.
LockSurface* shown_lock_surface(const Output* output) {
    SessionLock* lock = compositor->owner;
    if (!session_hides_windows() || lock == nullptr)
        return nullptr;
    for (LockSurface* lock_surface : lock->surfaces)
        if (lock_surface->output == output && lock_surface->surface != nullptr &&
            lock_surface->surface->hasBuffer)
            return lock_surface;
    return nullptr;
}

// Judges the surface's state with the commit already applied, so it must be called after that.
// False means that a breach was recorded and coverage was not looked at.
bool lock_surface_commit(Surface* surface) {
    LockSurface* lock_surface = surface->lock;
    const std::string where = "the lock surface on " + output_name(lock_surface->output);
    if (!lock_surface->acked) {
        breach("commit_before_first_ack: " + where +
                   " was committed before its first configure was acknowledged",
               lock_surface->resource, EXT_SESSION_LOCK_SURFACE_V1_ERROR_COMMIT_BEFORE_FIRST_ACK);
        return false;
    }
    if (!surface->hasBuffer) {
        breach("null_buffer: " + where + " was committed without a buffer", lock_surface->resource,
               EXT_SESSION_LOCK_SURFACE_V1_ERROR_NULL_BUFFER);
        return false;
    }
    // Measured against the acknowledged size. If the client acknowledged 1920x1080 and the output
    // has since become 1280x720, a 1920x1080 buffer is still accepted here, though it no longer
    // covers the output.
    if (surface->width() != lock_surface->ackedWidth ||
        surface->height() != lock_surface->ackedHeight) {
        breach("dimensions_mismatch: " + where + " was committed at " +
                   std::to_string(surface->width()) + "x" + std::to_string(surface->height()) +
                   ", configured " + std::to_string(lock_surface->ackedWidth) + "x" +
                   std::to_string(lock_surface->ackedHeight),
               lock_surface->resource, EXT_SESSION_LOCK_SURFACE_V1_ERROR_DIMENSIONS_MISMATCH);
        return false;
    }
    // This commit may be the one that covers the last output, which makes `locked` due.
    check_lock_coverage();
    return true;
}

// Does two jobs in one pass: it reports outputs left bare beyond the grace period, and it sends
// `locked` once none is bare. An abandoned session has no owner, so nothing is reported for it.
void check_lock_coverage() {
    if (!session_hides_windows() || compositor->owner == nullptr)
        return;
    bool all = true;
    const uint32_t now = now_ms();
    for (auto& output : compositor->outputs) {
        // Removed outputs are passed over, so with no output left `all` stays true and a waiting
        // lock is told `locked`.
        if (output->removed || covered(output.get()))
            continue;
        all = false;
        // The later of the two starts the clock: with the lock at 1000, the output added at 4000
        // and a grace of 2000 ms, the breach comes at the first check after 6000.
        const uint32_t since = std::max(compositor->lockedAt, output->addedAt);
        // The flag limits this to one breach per output until a new lock or a resize clears it.
        if (!output->uncoveredReported && now - since > compositor->options.graceMs) {
            output->uncoveredReported = true;
            breach("uncovered: " + output->name + " has had no lock surface of its size for " +
                   std::to_string(now - since) + " ms while the session is locked");
        }
    }
    if (all && compositor->session == Session::Locking)
        send_locked(compositor->owner);
}

void lock_output_added(Output*) {
    check_lock_coverage();
}

// Goes through all locks and not just the owner, so surfaces of a finished lock are configured
// too.
void lock_output_resized(Output* output) {
    // Every lock surface on it must follow the new size; the grace period starts anew.
    for (SessionLock* lock : compositor->locks)
        for (LockSurface* lock_surface : lock->surfaces)
            if (lock_surface->output == output)
                send_configure(lock_surface);
    // addedAt doubles as the start of the grace period, so a resize counts like a fresh arrival.
    output->addedAt = now_ms();
    output->uncoveredReported = false;
    check_lock_coverage();
}

void lock_output_gone(Output* output) {
    // Lock surfaces of a removed output are no longer shown; the client should destroy
    // them. Configures still unacknowledged stay valid to acknowledge.
    (void)output;
    // If the removed output was the last one uncovered, this check sends the `locked` that was
    // waiting for it.
    check_lock_coverage();
}

void add_session_lock() {
    wl_global_create(compositor->display, &ext_session_lock_manager_v1_interface, 1, nullptr,
                     bind_manager);
}

} // namespace lockcomp
