// The core globals: wl_compositor with its surfaces and regions, wl_subcompositor, wl_shm
// (libwayland's own, argb8888 and xrgb8888) and the outputs.
#include "compositor.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <wayland-server-protocol.h>

namespace lockcomp {
namespace {

// Removes every copy of the item and keeps the order of the rest. An item that is not in the list
// is no error, which the callers use: frame_gone tries both lists.
template <typename T>
void erase(std::vector<T>& list, T item) {
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

// Destroying the resource runs the destructor given with its implementation, so a client's request
// and its disconnection free the record along the same path.
void destroy_request(wl_client*, wl_resource* resource) {
    wl_resource_destroy(resource);
}

// --- regions: accepted and ignored (every surface takes input over all of itself) ---

void region_add(wl_client*, wl_resource*, int32_t, int32_t, int32_t, int32_t) {}
const struct wl_region_interface region_impl = {destroy_request, region_add, region_add};

// --- frame callbacks ---

void frame_gone(wl_resource* resource) {
    // The pointer is null when surface_destroyed is taking the callbacks down itself. Otherwise
    // the callback is in one of the two lists, depending on whether its surface has been committed
    // since, and must leave it before it dangles.
    auto* surface = static_cast<Surface*>(wl_resource_get_user_data(resource));
    if (surface == nullptr)
        return;
    erase(surface->frames, resource);
    erase(surface->pendingFrames, resource);
}

// --- surfaces ---

void pending_buffer_gone(wl_listener* listener, void*) {
    // Runs when the client destroys a buffer it has attached but not yet committed. pendingAttach
    // stays set, so the next commit acts as if no buffer had been attached and empties the
    // surface.
    Surface* surface = wl_container_of(listener, surface, pendingBufferGone);
    surface->pendingBuffer = nullptr;
    wl_list_remove(&listener->link);
    // The link is left pointing to itself, so that the wl_list_remove in set_pending_buffer stays
    // valid.
    wl_list_init(&listener->link);
}

// The one place that changes the pending buffer. The listener can sit in only one buffer's list,
// so it leaves the old one first; the link must therefore always be initialised, even with no
// buffer pending.
void set_pending_buffer(Surface* surface, wl_resource* buffer) {
    wl_list_remove(&surface->pendingBufferGone.link);
    wl_list_init(&surface->pendingBufferGone.link);
    surface->pendingBuffer = buffer;
    if (buffer != nullptr)
        wl_resource_add_destroy_listener(buffer, &surface->pendingBufferGone);
}

// Nothing shows until the commit. A null buffer is a valid request that takes the picture away, so
// pendingAttach records that an attach happened: without it a commit could not tell this from no
// attach at all. The offset is ignored.
void surface_attach(wl_client*, wl_resource* resource, wl_resource* buffer, int32_t, int32_t) {
    Surface* surface = surface_of(resource);
    set_pending_buffer(surface, buffer);
    surface->pendingAttach = true;
}

// Damage is ignored, because take_buffer copies the whole buffer at each commit that follows an
// attach.
void surface_damage(wl_client*, wl_resource*, int32_t, int32_t, int32_t, int32_t) {}

void surface_frame(wl_client* client, wl_resource* resource, uint32_t id) {
    Surface* surface = surface_of(resource);
    wl_resource* callback = wl_resource_create(client, &wl_callback_interface, 1, id);
    if (callback == nullptr) {
        wl_client_post_no_memory(client);
        return;
    }
    // wl_callback has no requests, hence no implementation; the destructor is what keeps the
    // surface's lists free of dead callbacks.
    wl_resource_set_implementation(callback, nullptr, surface, frame_gone);
    surface->pendingFrames.push_back(callback);
}

// Serves both the opaque and the input region, neither of which is kept.
void surface_region(wl_client*, wl_resource*, wl_resource*) {}

// Copies the client's buffer into the surface's picture, so that the client may reuse it
// at once: the buffer is released as soon as it is read.
void take_buffer(Surface* surface, wl_resource* buffer) {
    Picture& picture = surface->picture;
    wl_shm_buffer* shm = wl_shm_buffer_get(buffer);
    if (shm == nullptr) {
        // Only wl_shm is offered, so no other kind of buffer can reach here.
        picture = Picture{};
        wl_buffer_send_release(buffer);
        return;
    }
    const int width = wl_shm_buffer_get_width(shm);
    const int height = wl_shm_buffer_get_height(shm);
    const int stride = wl_shm_buffer_get_stride(shm);
    picture.width = width;
    picture.height = height;
    // In XRGB8888 the top byte means nothing, so the picture is marked opaque and that byte must
    // not be read as alpha.
    picture.opaque = wl_shm_buffer_get_format(shm) == WL_SHM_FORMAT_XRGB8888;
    picture.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    // Between begin and end, libwayland catches the fault that reading a pool cut short by its
    // client would raise, and sends that client an error, so the compositor lives on. All reading
    // of the data has to stay between the two calls.
    wl_shm_buffer_begin_access(shm);
    const auto* data = static_cast<const unsigned char*>(wl_shm_buffer_get_data(shm));
    // Row by row, because a row in the buffer may be longer than its pixels, while the picture is
    // packed. With width 100 and stride 416, row 2 is read from byte 832, and its 400 bytes go to
    // pixel 200.
    for (int row = 0; row < height; ++row)
        std::memcpy(&picture.pixels[static_cast<size_t>(row) * static_cast<size_t>(width)],
                    data + static_cast<ptrdiff_t>(row) * stride, static_cast<size_t>(width) * 4);
    wl_shm_buffer_end_access(shm);
    wl_buffer_send_release(buffer);
}

// Turns the pending state into the committed one and only then calls surface_committed, so the
// code for the roles sees the new picture, scale and commit count together. A commit without an
// attach keeps the old picture.
void surface_commit(wl_client*, wl_resource* resource) {
    Surface* surface = surface_of(resource);
    if (surface->pendingAttach) {
        if (surface->pendingBuffer != nullptr) {
            take_buffer(surface, surface->pendingBuffer);
            surface->hasBuffer = true;
        } else {
            surface->picture = Picture{};
            surface->hasBuffer = false;
        }
        // The buffer has been copied and released, so its later destruction no longer concerns
        // this surface.
        set_pending_buffer(surface, nullptr);
        surface->pendingAttach = false;
    }
    // The pending scale is not reset, so a scale once set holds for later commits too.
    surface->scale = surface->pendingScale;
    // Added to the callbacks still waiting from earlier commits, not put in their place: each one
    // is owed its own answer.
    surface->frames.insert(surface->frames.end(), surface->pendingFrames.begin(),
                           surface->pendingFrames.end());
    surface->pendingFrames.clear();
    if (surface->sub != nullptr) {
        surface->sub->x = surface->sub->pendingX;
        surface->sub->y = surface->sub->pendingY;
    }
    ++surface->commits;
    surface->everCommitted = true;
    surface_committed(surface);
}

void surface_set_transform(wl_client*, wl_resource*, int32_t) {}

void surface_set_scale(wl_client*, wl_resource* resource, int32_t scale) {
    // Refused at once with a protocol error, so that pendingScale stays at 1 or more and the
    // logical size can be divided by it.
    if (scale < 1) {
        wl_resource_post_error(resource, WL_SURFACE_ERROR_INVALID_SCALE, "scale %d", scale);
        return;
    }
    surface_of(resource)->pendingScale = scale;
}

void surface_damage_buffer(wl_client*, wl_resource*, int32_t, int32_t, int32_t, int32_t) {}

// The entries follow the order of the requests in the protocol. The last one, for `offset`, came
// with version 5; bind_compositor's global is offered at version 4 and surfaces take its version,
// so no client can call the null entry.
const struct wl_surface_interface surface_impl = {
    destroy_request,   surface_attach,        surface_damage, surface_frame,
    surface_region,    surface_region,        surface_commit, surface_set_transform,
    surface_set_scale, surface_damage_buffer, nullptr,
};

// Unhooks the surface from everything that points to it before freeing it. On a disconnection the
// client's objects may go in either order, so each destructor clears the pointer the other side
// holds.
void surface_destroyed(wl_resource* resource) {
    Surface* surface = surface_of(resource);
    // Comes first, while the surface's role and links are still whole.
    surface_gone(surface);
    set_pending_buffer(surface, nullptr);
    for (auto* list : {&surface->frames, &surface->pendingFrames}) {
        std::vector<wl_resource*> callbacks;
        // Destroying a callback runs frame_gone, which would erase from the very list being
        // walked. The list is emptied into a local one first, and the null user data makes
        // frame_gone return at once.
        callbacks.swap(*list);
        for (wl_resource* callback : callbacks) {
            wl_resource_set_user_data(callback, nullptr);
            wl_resource_destroy(callback);
        }
    }
    if (surface->xdg != nullptr) {
        // Called while the record still names its surface; the pointer is cleared only afterwards.
        view_destroyed(surface->xdg);
        surface->xdg->surface = nullptr;
    }
    if (surface->lock != nullptr)
        surface->lock->surface = nullptr;
    if (surface->sub != nullptr) {
        if (surface->sub->parent != nullptr)
            erase(surface->sub->parent->children, surface->sub);
        surface->sub->surface = nullptr;
        surface->sub->parent = nullptr;
    }
    // The children's surfaces live on without a parent. Their own destructors check for null
    // before they touch the parent's list.
    for (Subsurface* child : surface->children)
        child->parent = nullptr;
    erase(compositor->surfaces, surface);
    delete surface;
    // Last, when the surface is out of the list and freed, so the focus cannot be handed back to
    // it.
    update_focus();
}

void compositor_create_surface(wl_client* client, wl_resource* resource, uint32_t id) {
    wl_resource* object =
        wl_resource_create(client, &wl_surface_interface, wl_resource_get_version(resource), id);
    if (object == nullptr) {
        wl_client_post_no_memory(client);
        return;
    }
    auto* surface = new Surface;
    surface->resource = object;
    // Needed before the first attach: set_pending_buffer begins by removing this link, which would
    // follow null pointers if it had not been initialised.
    wl_list_init(&surface->pendingBufferGone.link);
    surface->pendingBufferGone.notify = pending_buffer_gone;
    wl_resource_set_implementation(object, &surface_impl, surface, surface_destroyed);
    compositor->surfaces.push_back(surface);
}

void compositor_create_region(wl_client* client, wl_resource*, uint32_t id) {
    wl_resource* object = wl_resource_create(client, &wl_region_interface, 1, id);
    if (object == nullptr) {
        wl_client_post_no_memory(client);
        return;
    }
    wl_resource_set_implementation(object, &region_impl, nullptr, nullptr);
}

const struct wl_compositor_interface compositor_impl = {compositor_create_surface,
                                                        compositor_create_region};

void bind_compositor(wl_client* client, void*, uint32_t version, uint32_t id) {
    wl_resource* resource =
        wl_resource_create(client, &wl_compositor_interface, static_cast<int>(version), id);
    if (resource == nullptr) {
        wl_client_post_no_memory(client);
        return;
    }
    wl_resource_set_implementation(resource, &compositor_impl, nullptr, nullptr);
}

// --- subsurfaces: placed at their position over their parent, above it ---

Subsurface* subsurface_of(wl_resource* resource) {
    return static_cast<Subsurface*>(wl_resource_get_user_data(resource));
}

void subsurface_set_position(wl_client*, wl_resource* resource, int32_t x, int32_t y) {
    Subsurface* sub = subsurface_of(resource);
    sub->pendingX = x;
    sub->pendingY = y;
}

// Accepted without effect: neither the restacking requests nor the sync and desync modes change
// any state here.
void subsurface_place(wl_client*, wl_resource*, wl_resource*) {}
void subsurface_mode(wl_client*, wl_resource*) {}

const struct wl_subsurface_interface subsurface_impl = {
    destroy_request,  subsurface_set_position, subsurface_place,
    subsurface_place, subsurface_mode,         subsurface_mode,
};

// The surface keeps Role::Subsurface although its record is gone, so it may become a subsurface
// again but cannot take another role.
void subsurface_destroyed(wl_resource* resource) {
    Subsurface* sub = subsurface_of(resource);
    if (sub->parent != nullptr)
        erase(sub->parent->children, sub);
    if (sub->surface != nullptr)
        sub->surface->sub = nullptr;
    delete sub;
    update_focus();
}

void subcompositor_get_subsurface(wl_client* client, wl_resource* resource, uint32_t id,
                                  wl_resource* surface_resource, wl_resource* parent_resource) {
    Surface* surface = surface_of(surface_resource);
    Surface* parent = surface_of(parent_resource);
    // A surface without a role passes, and so does a former subsurface whose object has been
    // destroyed. One with a live subsurface object is refused, as is any other role.
    if (surface->role != Role::None && !(surface->role == Role::Subsurface && !surface->sub)) {
        wl_resource_post_error(resource, WL_SUBCOMPOSITOR_ERROR_BAD_SURFACE,
                               "the surface already has another role");
        return;
    }
    // Walks from the proposed parent up to its root. If B is a child of A, putting A under B
    // visits B, then A, and is refused; a surface as its own parent is caught on the first step.
    // Every link made here has passed this check, so there are no loops and the walk ends.
    for (Surface* up = parent; up != nullptr; up = up->sub ? up->sub->parent : nullptr) {
        if (up == surface) {
            wl_resource_post_error(resource, WL_SUBCOMPOSITOR_ERROR_BAD_SURFACE,
                                   "the parent is the surface itself or one of its children");
            return;
        }
    }
    wl_resource* object = wl_resource_create(client, &wl_subsurface_interface, 1, id);
    if (object == nullptr) {
        wl_client_post_no_memory(client);
        return;
    }
    auto* sub = new Subsurface;
    sub->resource = object;
    sub->surface = surface;
    sub->parent = parent;
    surface->role = Role::Subsurface;
    surface->sub = sub;
    parent->children.push_back(sub);
    wl_resource_set_implementation(object, &subsurface_impl, sub, subsurface_destroyed);
}

const struct wl_subcompositor_interface subcompositor_impl = {destroy_request,
                                                              subcompositor_get_subsurface};

void bind_subcompositor(wl_client* client, void*, uint32_t version, uint32_t id) {
    wl_resource* resource =
        wl_resource_create(client, &wl_subcompositor_interface, static_cast<int>(version), id);
    if (resource == nullptr) {
        wl_client_post_no_memory(client);
        return;
    }
    wl_resource_set_implementation(resource, &subcompositor_impl, nullptr, nullptr);
}

// --- outputs ---

void output_release(wl_client*, wl_resource* resource) {
    wl_resource_destroy(resource);
}
const struct wl_output_interface output_impl = {output_release};

// Keeps the output's list to live objects, since resize_output sends events to every one in it.
void output_resource_gone(wl_resource* resource) {
    Output* output = output_of(resource);
    if (output != nullptr)
        erase(output->resources, resource);
}

// Sends the whole description, both at bind and after a resize. The position is in logical units
// and the mode in pixels, as the protocol has it.
void send_output(Output* output, wl_resource* resource) {
    const int version = wl_resource_get_version(resource);
    // The physical size is in millimetres, at 96 pixels to the inch: 1920 * 254 / 960 is 508 mm.
    // The multiplication has to come first, as 254 / 960 alone is 0 in whole numbers.
    wl_output_send_geometry(resource, output->x, 0, output->width * 254 / 960,
                            output->height * 254 / 960, WL_OUTPUT_SUBPIXEL_UNKNOWN, "Test",
                            output->name.c_str(), WL_OUTPUT_TRANSFORM_NORMAL);
    wl_output_send_mode(resource, WL_OUTPUT_MODE_CURRENT | WL_OUTPUT_MODE_PREFERRED, output->width,
                        output->height, 60000);
    // A client may have bound an older version, and an event its version does not know would break
    // its connection, so each newer event is sent only from the version that brought it.
    if (version >= WL_OUTPUT_SCALE_SINCE_VERSION)
        wl_output_send_scale(resource, output->scale);
    if (version >= WL_OUTPUT_NAME_SINCE_VERSION) {
        wl_output_send_name(resource, output->name.c_str());
        wl_output_send_description(resource, ("Test output " + output->name).c_str());
    }
    // Goes last: it tells the client that the events before it belong together and can now be
    // applied as one change.
    if (version >= WL_OUTPUT_DONE_SINCE_VERSION)
        wl_output_send_done(resource);
}

void bind_output(wl_client* client, void* data, uint32_t version, uint32_t id) {
    auto* output = static_cast<Output*>(data);
    wl_resource* resource =
        wl_resource_create(client, &wl_output_interface, static_cast<int>(version), id);
    if (resource == nullptr) {
        wl_client_post_no_memory(client);
        return;
    }
    wl_resource_set_implementation(resource, &output_impl, output, output_resource_gone);
    output->resources.push_back(resource);
    send_output(output, resource);
}

// Reads "WIDTHxHEIGHT[@SCALE]", each within what a test could mean.
bool parse_output_geometry(const std::string& geometry, int* width, int* height, int* scale) {
    char rest = 0;
    *scale = 1;
    // The trailing %c catches leftovers after the scale: "1920x1080@2" fills three fields,
    // "1920x1080@2z" four, and the latter is refused.
    const int fields = std::sscanf(geometry.c_str(), "%dx%d@%d%c", width, height, scale, &rest);
    if (fields < 2 || fields == 4)
        return false;
    // With only two fields the first scan cannot see what stopped it, so a second one looks for a
    // character after the height. This refuses "1920x1080z" and also "1920x1080@", where the scale
    // is missing.
    if (fields == 2 && std::sscanf(geometry.c_str(), "%*dx%*d%c", &rest) == 1)
        return false;
    // The scale must divide both sides so that the logical size is exact: 1920x1080@2 is 960x540,
    // while 1921x1080@2 is refused.
    return *width >= 16 && *height >= 16 && *width <= 8192 && *height <= 8192 && *scale >= 1 &&
           *scale <= 4 && *width % *scale == 0 && *height % *scale == 0;
}

} // namespace

Surface* surface_of(wl_resource* resource) {
    return static_cast<Surface*>(wl_resource_get_user_data(resource));
}

Output* output_of(wl_resource* resource) {
    return static_cast<Output*>(wl_resource_get_user_data(resource));
}

// Removed outputs are passed over, although their records are still in the list.
Output* find_output(const std::string& name) {
    for (auto& output : compositor->outputs)
        if (!output->removed && output->name == name)
            return output.get();
    return nullptr;
}

Output* add_output(const std::string& geometry, std::string* error) {
    auto output = std::make_unique<Output>();
    if (!parse_output_geometry(geometry, &output->width, &output->height, &output->scale)) {
        *error = "an output is WIDTHxHEIGHT[@SCALE] (16 to 8192 pixels, scale 1 to 4, "
                 "dividing the size), not \"" +
                 geometry + "\"";
        return nullptr;
    }
    // The new output goes to the right of the farthest edge, counted in logical units: after a
    // 1920-wide output at 0 and a 3840-wide one of scale 2 at 1920, it starts at 3840.
    int right = 0;
    for (auto& other : compositor->outputs)
        if (!other->removed)
            right = std::max(right, other->x + other->logicalWidth());
    output->x = right;
    // The number only goes up and is not given back on removal, so a new output cannot be mistaken
    // for a removed one of the same name.
    output->name = "HEADLESS-" + std::to_string(compositor->nextOutputNumber++);
    output->addedAt = now_ms();
    // The global keeps the bare pointer to the record. It stays valid when the unique_ptr moves
    // into the list below, since the record itself does not move.
    output->global =
        wl_global_create(compositor->display, &wl_output_interface, 4, output.get(), bind_output);
    if (output->global == nullptr) {
        *error = "cannot create the output's global";
        return nullptr;
    }
    compositor->outputs.push_back(std::move(output));
    Output* added = compositor->outputs.back().get();
    // Called once the output is in the list, so the lock code finds it there like any other.
    lock_output_added(added);
    return added;
}

bool resize_output(const std::string& name, const std::string& geometry, std::string* error) {
    Output* output = find_output(name);
    if (output == nullptr) {
        *error = "no output \"" + name + "\"";
        return false;
    }
    // Read into locals first, so that a bad geometry leaves the output as it was.
    int width = 0, height = 0, scale = 1;
    if (!parse_output_geometry(geometry, &width, &height, &scale)) {
        *error = "an output is WIDTHxHEIGHT[@SCALE] (16 to 8192 pixels, scale 1 to 4, "
                 "dividing the size), not \"" +
                 geometry + "\"";
        return false;
    }
    output->width = width;
    output->height = height;
    output->scale = scale;
    // The row closes up again: every output after it moves to the new right edge.
    int x = 0;
    // Positions are counted afresh over the outputs that remain, which also closes gaps left by
    // removed ones. With logical widths 1280 and 1920 they become 0 and 1280. Every output is sent
    // again, even one that did not move.
    for (auto& each : compositor->outputs) {
        if (each->removed)
            continue;
        each->x = x;
        x += each->logicalWidth();
        for (wl_resource* resource : each->resources)
            send_output(each.get(), resource);
    }
    Seat& seat = compositor->seat;
    // A pointer beyond the new edge is pulled back to the last logical pixel: at x 1500 on an
    // output now 1280 wide it moves to 1279. One that is still inside stays where it is.
    if (seat.pointerOutput == output) {
        seat.pointerX = std::min(seat.pointerX, static_cast<double>(output->logicalWidth() - 1));
        seat.pointerY = std::min(seat.pointerY, static_cast<double>(output->logicalHeight() - 1));
    }
    for (XdgSurface* view : compositor->views)
        if (view->fullscreen && view->fullscreenOutput == output)
            configure_toplevel(view);
    lock_output_resized(output);
    // After the new sizes, positions and configures, because what lies under the pointer may have
    // changed.
    update_focus();
    return true;
}

bool remove_output(const std::string& name) {
    Output* output = find_output(name);
    if (output == nullptr)
        return false;
    // Marked first, so that find_output and the walks over the shown outputs pass it over in all
    // that follows.
    output->removed = true;
    // The global goes from the registry now; its record stays until the end, since the
    // clients' wl_output objects outlive it.
    wl_global_remove(output->global);
    lock_output_gone(output);
    if (compositor->seat.pointerOutput == output)
        compositor->seat.pointerOutput = nullptr;
    // A window on the removed output stays in the list without an output; its full screen flag is
    // kept even though the output it named is cleared.
    for (XdgSurface* view : compositor->views) {
        if (view->output == output)
            view->output = nullptr;
        if (view->fullscreenOutput == output)
            view->fullscreenOutput = nullptr;
    }
    update_focus();
    return true;
}

// Stops at the first global that cannot be made and returns false. The outputs are not made here:
// each gets its own global in add_output.
bool add_globals() {
    if (wl_display_init_shm(compositor->display) != 0)
        return false;
    if (wl_global_create(compositor->display, &wl_compositor_interface, 4, nullptr,
                         bind_compositor) == nullptr)
        return false;
    if (wl_global_create(compositor->display, &wl_subcompositor_interface, 1, nullptr,
                         bind_subcompositor) == nullptr)
        return false;
    return true;
}

} // namespace lockcomp
