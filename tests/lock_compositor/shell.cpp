// xdg_wm_base: enough of the shell for a toolkit's windows. A toplevel is shown at the left
// top of its output (the one it asked to be full screen on, else the one with the pointer,
// else the first), a popup at its anchor below its parent. Configures carry the full
// screen's size and the activated state; the client's acks are checked as the shell's
// protocol says.
#include "compositor.h"

#include <algorithm>

#include "xdg-shell-server-protocol.h"

namespace lockcomp {
namespace {

// Shared by every interface of the shell. What has to be freed or unlinked is handled by the
// destructor set on each resource.
void destroy_request(wl_client*, wl_resource* resource) {
    wl_resource_destroy(resource);
}

// Can give null for a toplevel or popup resource: xdg_surface_destroyed clears their user data
// when the xdg_surface goes first. Handlers of those two interfaces must check.
XdgSurface* xdg_of(wl_resource* resource) {
    return static_cast<XdgSurface*>(wl_resource_get_user_data(resource));
}

// --- positioners: the rectangle a popup is placed by ---

struct Positioner {
    // All zero until the client sets them. place_popup copies what it needs, so a positioner may
    // be changed or destroyed afterwards without moving the popup.
    int width = 0, height = 0;
    int anchorX = 0, anchorY = 0, anchorWidth = 0, anchorHeight = 0;
    int offsetX = 0, offsetY = 0;
};

Positioner* positioner_of(wl_resource* resource) {
    return static_cast<Positioner*>(wl_resource_get_user_data(resource));
}

void positioner_set_size(wl_client*, wl_resource* resource, int32_t width, int32_t height) {
    // A size must be at least 1x1, whereas the anchor rectangle below may be empty and only
    // negative sizes are refused.
    if (width < 1 || height < 1) {
        wl_resource_post_error(resource, XDG_POSITIONER_ERROR_INVALID_INPUT, "size %dx%d", width,
                               height);
        return;
    }
    positioner_of(resource)->width = width;
    positioner_of(resource)->height = height;
}

void positioner_set_anchor_rect(wl_client*, wl_resource* resource, int32_t x, int32_t y,
                                int32_t width, int32_t height) {
    if (width < 0 || height < 0) {
        wl_resource_post_error(resource, XDG_POSITIONER_ERROR_INVALID_INPUT,
                               "anchor rectangle %dx%d", width, height);
        return;
    }
    Positioner* positioner = positioner_of(resource);
    positioner->anchorX = x;
    positioner->anchorY = y;
    positioner->anchorWidth = width;
    positioner->anchorHeight = height;
}

// Takes the anchor, gravity, constraint adjustment and parent configure requests and drops their
// values; place_popup uses one fixed rule instead.
void positioner_uint(wl_client*, wl_resource*, uint32_t) {}
void positioner_set_offset(wl_client*, wl_resource* resource, int32_t x, int32_t y) {
    positioner_of(resource)->offsetX = x;
    positioner_of(resource)->offsetY = y;
}
void positioner_set_reactive(wl_client*, wl_resource*) {}
void positioner_set_parent_size(wl_client*, wl_resource*, int32_t, int32_t) {}

// The entries are matched to requests by position, in the order of the protocol, so the repeated
// handlers must stay in their slots.
const struct xdg_positioner_interface positioner_impl = {
    destroy_request,       positioner_set_size,     positioner_set_anchor_rect,
    positioner_uint,       positioner_uint,         positioner_uint,
    positioner_set_offset, positioner_set_reactive, positioner_set_parent_size,
    positioner_uint,
};

void positioner_destroyed(wl_resource* resource) {
    delete positioner_of(resource);
}

// --- configures ---

void send_surface_configure(XdgSurface* xdg) {
    // The serial is remembered as the upper limit for what xdg_surface_ack_configure accepts. The
    // toplevel or popup configure has to be sent before this event, which closes the sequence.
    xdg->lastSerial = wl_display_next_serial(compositor->display);
    xdg_surface_send_configure(xdg->resource, xdg->lastSerial);
}

// Puts the popup's top left corner at the bottom left of the anchor rectangle, moved by the
// offset. An anchor at 10,20 of 100x30 with offset 0,5 gives 10,55; the anchor's width plays no
// part.
void place_popup(XdgSurface* xdg, const Positioner& positioner) {
    xdg->popupX = positioner.anchorX + positioner.offsetX;
    xdg->popupY = positioner.anchorY + positioner.anchorHeight + positioner.offsetY;
    xdg->popupWidth = positioner.width;
    xdg->popupHeight = positioner.height;
}

// Null when there is no output or all of them are removed, so callers may end up storing a null
// output.
Output* first_output() {
    for (auto& output : compositor->outputs)
        if (!output->removed)
            return output.get();
    return nullptr;
}

// Forgets the handshake as well as the view: to be shown again the window needs a commit without a
// buffer, a new configure and its ack. Does nothing for a window that is not mapped, so callers
// need not check.
void unmap(XdgSurface* xdg) {
    if (!xdg->mapped)
        return;
    xdg->mapped = false;
    xdg->initialCommit = false;
    xdg->acked = false;
    compositor->views.erase(std::remove(compositor->views.begin(), compositor->views.end(), xdg),
                            compositor->views.end());
}

// Walks a window through its life by its commits. The first, without a buffer, is answered with a
// configure; once that is acknowledged, a commit with a buffer maps the window, and a later one
// without a buffer unmaps it.
void xdg_committed(XdgSurface* xdg) {
    Surface* surface = xdg->surface;
    if (xdg->roleResource == nullptr) {
        wl_resource_post_error(xdg->resource, XDG_SURFACE_ERROR_NOT_CONSTRUCTED,
                               "committed before it was given a role");
        return;
    }
    // Either missing step makes a buffer an error. A further commit without a buffer while the ack
    // is outstanding is accepted and changes nothing.
    if (!xdg->initialCommit || !xdg->acked) {
        if (surface->hasBuffer) {
            wl_resource_post_error(xdg->resource, XDG_SURFACE_ERROR_UNCONFIGURED_BUFFER,
                                   "a buffer before the first configure was acknowledged");
            return;
        }
        // The flag makes this answer a one-time event; later configures come from full screen
        // requests, popup repositioning or other callers of configure_toplevel.
        if (!xdg->initialCommit) {
            xdg->initialCommit = true;
            if (xdg->role == Role::Toplevel)
                configure_toplevel(xdg);
            else {
                xdg_popup_send_configure(xdg->roleResource, xdg->popupX, xdg->popupY,
                                         xdg->popupWidth, xdg->popupHeight);
                send_surface_configure(xdg);
            }
        }
        return;
    }
    if (surface->hasBuffer && !xdg->mapped) {
        xdg->mapped = true;
        // A toplevel that asked for full screen usually has its output by now. unmap leaves the
        // output set, so a window that is mapped again keeps the one it had.
        if (xdg->role == Role::Toplevel && xdg->output == nullptr) {
            Output* pointer = compositor->seat.pointerOutput;
            xdg->output = pointer != nullptr ? pointer : first_output();
        }
        // Newly mapped windows go to the end of the list, including those mapped again after being
        // hidden.
        compositor->views.push_back(xdg);
    } else if (!surface->hasBuffer && xdg->mapped) {
        unmap(xdg);
    }
}

// --- toplevels ---

void toplevel_set_parent(wl_client*, wl_resource*, wl_resource*) {}
void toplevel_set_title(wl_client*, wl_resource* resource, const char* title) {
    // The resource can outlive its xdg_surface, in which case the title is dropped.
    if (XdgSurface* xdg = xdg_of(resource))
        xdg->title = title;
}
void toplevel_set_app_id(wl_client*, wl_resource*, const char*) {}
void toplevel_show_window_menu(wl_client*, wl_resource*, wl_resource*, uint32_t, int32_t, int32_t) {
}
void toplevel_move(wl_client*, wl_resource*, wl_resource*, uint32_t) {}
void toplevel_resize(wl_client*, wl_resource*, wl_resource*, uint32_t, uint32_t) {}
void toplevel_size(wl_client*, wl_resource*, int32_t, int32_t) {}
void toplevel_nothing(wl_client*, wl_resource*) {}

// Chooses the output in steps: the one asked for unless it is removed, then the window's own, then
// the one with the pointer, then the first that is left. The choice also becomes the window's
// ordinary output.
void toplevel_set_fullscreen(wl_client*, wl_resource* resource, wl_resource* output_resource) {
    XdgSurface* xdg = xdg_of(resource);
    if (xdg == nullptr)
        return;
    Output* output = output_resource != nullptr ? output_of(output_resource) : nullptr;
    if (output != nullptr && output->removed)
        output = nullptr;
    if (output == nullptr)
        output = xdg->output != nullptr ? xdg->output : compositor->seat.pointerOutput;
    if (output == nullptr)
        output = first_output();
    xdg->fullscreen = true;
    xdg->fullscreenOutput = output;
    xdg->output = output;
    // Before the initial commit the request is only stored; the configure that answers that commit
    // then carries it.
    if (xdg->initialCommit)
        configure_toplevel(xdg);
}

void toplevel_unset_fullscreen(wl_client*, wl_resource* resource) {
    XdgSurface* xdg = xdg_of(resource);
    if (xdg == nullptr)
        return;
    // xdg->output is left alone, so the window stays on the output where it was full screen.
    xdg->fullscreen = false;
    xdg->fullscreenOutput = nullptr;
    if (xdg->initialCommit)
        configure_toplevel(xdg);
}

// Matched to requests by position. toplevel_size stands for both the maximum and minimum size,
// toplevel_nothing for maximizing, its undoing and minimizing, none of which has any effect here.
const struct xdg_toplevel_interface toplevel_impl = {
    destroy_request,
    toplevel_set_parent,
    toplevel_set_title,
    toplevel_set_app_id,
    toplevel_show_window_menu,
    toplevel_move,
    toplevel_resize,
    toplevel_size,
    toplevel_size,
    toplevel_nothing,
    toplevel_nothing,
    toplevel_set_fullscreen,
    toplevel_unset_fullscreen,
    toplevel_nothing,
};

// Serves toplevels and popups. The window is unmapped but the XdgSurface lives on, with its role
// still recorded, so the client can ask for the same kind of role again.
void role_destroyed(wl_resource* resource) {
    XdgSurface* xdg = xdg_of(resource);
    if (xdg == nullptr)
        return;
    unmap(xdg);
    xdg->roleResource = nullptr;
    update_focus();
}

// --- popups ---

void popup_grab(wl_client*, wl_resource*, wl_resource*, uint32_t) {}
void popup_reposition(wl_client*, wl_resource* resource, wl_resource* positioner, uint32_t token) {
    XdgSurface* xdg = xdg_of(resource);
    if (xdg == nullptr)
        return;
    // The new place takes effect at once, without waiting for an ack. The token goes out first,
    // then the geometry, then the surface configure with the serial that completes them.
    place_popup(xdg, *positioner_of(positioner));
    xdg_popup_send_repositioned(resource, token);
    xdg_popup_send_configure(resource, xdg->popupX, xdg->popupY, xdg->popupWidth, xdg->popupHeight);
    send_surface_configure(xdg);
}

const struct xdg_popup_interface popup_impl = {destroy_request, popup_grab, popup_reposition};

// --- xdg surfaces ---

bool give_role(XdgSurface* xdg, Role role) {
    // A surface keeps its role for life: one that was a toplevel may become a toplevel again but
    // not a popup. While a role object exists, even the same role is refused.
    if (xdg->roleResource != nullptr || xdg->surface == nullptr ||
        (xdg->surface->role != Role::None && xdg->surface->role != role)) {
        wl_resource_post_error(xdg->resource, XDG_WM_BASE_ERROR_ROLE,
                               "the surface already has a role");
        return false;
    }
    xdg->role = role;
    xdg->surface->role = role;
    return true;
}

void xdg_surface_get_toplevel(wl_client* client, wl_resource* resource, uint32_t id) {
    XdgSurface* xdg = xdg_of(resource);
    if (!give_role(xdg, Role::Toplevel))
        return;
    wl_resource* object =
        wl_resource_create(client, &xdg_toplevel_interface, wl_resource_get_version(resource), id);
    if (object == nullptr) {
        wl_client_post_no_memory(client);
        return;
    }
    // Until this is set, a commit is answered with the not-constructed error.
    xdg->roleResource = object;
    wl_resource_set_implementation(object, &toplevel_impl, xdg, role_destroyed);
}

void xdg_surface_get_popup(wl_client* client, wl_resource* resource, uint32_t id,
                           wl_resource* parent, wl_resource* positioner) {
    XdgSurface* xdg = xdg_of(resource);
    if (!give_role(xdg, Role::Popup))
        return;
    wl_resource* object =
        wl_resource_create(client, &xdg_popup_interface, wl_resource_get_version(resource), id);
    if (object == nullptr) {
        wl_client_post_no_memory(client);
        return;
    }
    xdg->roleResource = object;
    // A popup may be made without a parent, so code that uses the parent has to expect null.
    xdg->parent = parent != nullptr ? xdg_of(parent) : nullptr;
    // Placed now because the answer to the popup's initial commit sends these numbers.
    place_popup(xdg, *positioner_of(positioner));
    wl_resource_set_implementation(object, &popup_impl, xdg, role_destroyed);
}

void xdg_surface_set_window_geometry(wl_client*, wl_resource* resource, int32_t x, int32_t y,
                                     int32_t, int32_t) {
    // Only the origin of the geometry is kept; its size is ignored.
    xdg_of(resource)->geometryX = x;
    xdg_of(resource)->geometryY = y;
}

// Nothing can be acknowledged before the initial commit, as no configure has answered one yet.
// With lastSerial 12, an ack of 12 or of an earlier serial is taken and one of 13 is an error.
void xdg_surface_ack_configure(wl_client*, wl_resource* resource, uint32_t serial) {
    XdgSurface* xdg = xdg_of(resource);
    if (!xdg->initialCommit || serial > xdg->lastSerial) {
        wl_resource_post_error(resource, XDG_SURFACE_ERROR_INVALID_SERIAL,
                               "no configure was sent with serial %u", serial);
        return;
    }
    xdg->acked = true;
}

const struct xdg_surface_interface xdg_surface_impl = {
    destroy_request,           xdg_surface_get_toplevel,
    xdg_surface_get_popup,     xdg_surface_set_window_geometry,
    xdg_surface_ack_configure,
};

// Cuts the links to the XdgSurface before deleting it: the list of views, the mapped popups that
// name it as parent, its role object and its wl_surface.
void xdg_surface_destroyed(wl_resource* resource) {
    XdgSurface* xdg = xdg_of(resource);
    unmap(xdg);
    for (XdgSurface* view : compositor->views)
        if (view->parent == xdg)
            view->parent = nullptr;
    // The role object may still exist on the client's side. With null user data its requests and
    // role_destroyed return early and do not touch the deleted window.
    if (xdg->roleResource != nullptr)
        wl_resource_set_user_data(xdg->roleResource, nullptr);
    if (xdg->surface != nullptr)
        xdg->surface->xdg = nullptr;
    delete xdg;
    update_focus();
}

// --- the shell ---

void wm_base_create_positioner(wl_client* client, wl_resource* resource, uint32_t id) {
    wl_resource* object = wl_resource_create(client, &xdg_positioner_interface,
                                             wl_resource_get_version(resource), id);
    if (object == nullptr) {
        wl_client_post_no_memory(client);
        return;
    }
    // The resource owns the positioner, and positioner_destroyed frees it.
    wl_resource_set_implementation(object, &positioner_impl, new Positioner, positioner_destroyed);
}

void wm_base_get_xdg_surface(wl_client* client, wl_resource* resource, uint32_t id,
                             wl_resource* surface_resource) {
    Surface* surface = surface_of(surface_resource);
    // Toplevel and popup roles are let through if the old xdg_surface is gone, so such a surface
    // can be used again; give_role then holds it to its former role.
    if (surface->role == Role::Lock || surface->role == Role::Subsurface ||
        surface->role == Role::Cursor || surface->xdg != nullptr) {
        wl_resource_post_error(resource, XDG_WM_BASE_ERROR_ROLE, "the surface has a role");
        return;
    }
    // The handshake must begin without a buffer, since xdg_committed allows one only after the
    // first ack.
    if (surface->hasBuffer) {
        wl_resource_post_error(resource, XDG_WM_BASE_ERROR_INVALID_SURFACE_STATE,
                               "the surface has a buffer");
        return;
    }
    wl_resource* object =
        wl_resource_create(client, &xdg_surface_interface, wl_resource_get_version(resource), id);
    if (object == nullptr) {
        wl_client_post_no_memory(client);
        return;
    }
    // The two objects point at each other from here on, and each link is what lets a commit or a
    // destruction find the other side.
    auto* xdg = new XdgSurface;
    xdg->resource = object;
    xdg->surface = surface;
    surface->xdg = xdg;
    wl_resource_set_implementation(object, &xdg_surface_impl, xdg, xdg_surface_destroyed);
}

void wm_base_pong(wl_client*, wl_resource*, uint32_t) {}

const struct xdg_wm_base_interface wm_base_impl = {destroy_request, wm_base_create_positioner,
                                                   wm_base_get_xdg_surface, wm_base_pong};

void bind_wm_base(wl_client* client, void*, uint32_t version, uint32_t id) {
    wl_resource* resource =
        wl_resource_create(client, &xdg_wm_base_interface, static_cast<int>(version), id);
    if (resource == nullptr) {
        wl_client_post_no_memory(client);
        return;
    }
    wl_resource_set_implementation(resource, &wm_base_impl, nullptr, nullptr);
}

} // namespace

// Sends the toplevel's state followed by the surface configure that carries the serial. Safe to
// call for a window whose role object is gone, which is skipped.
void configure_toplevel(XdgSurface* xdg) {
    if (xdg->roleResource == nullptr)
        return;
    wl_array states;
    wl_array_init(&states);
    // A size of 0x0 leaves the choice to the client; only a full screen window with a known output
    // is told a size.
    int width = 0, height = 0;
    if (xdg->fullscreen && xdg->fullscreenOutput != nullptr) {
        width = xdg->fullscreenOutput->logicalWidth();
        height = xdg->fullscreenOutput->logicalHeight();
        *static_cast<uint32_t*>(wl_array_add(&states, sizeof(uint32_t))) =
            XDG_TOPLEVEL_STATE_FULLSCREEN;
    }
    // Independent of full screen: the array may hold both states, one, or none.
    if (xdg->activated)
        *static_cast<uint32_t*>(wl_array_add(&states, sizeof(uint32_t))) =
            XDG_TOPLEVEL_STATE_ACTIVATED;
    xdg_toplevel_send_configure(xdg->roleResource, width, height, &states);
    // The array's memory belongs to this function, so it is released once the event has been sent.
    wl_array_release(&states);
    send_surface_configure(xdg);
}

// Takes the window off the views but does not free it; the XdgSurface is deleted with its own
// resource.
void view_destroyed(XdgSurface* xdg) {
    unmap(xdg);
}

// The lock check's result can be ignored because a refused commit has already been reported as a
// breach. Focus is worked out again after every commit, since a commit can map or unmap a window
// or give a lock surface its first buffer.
void surface_committed(Surface* surface) {
    if (surface->xdg != nullptr)
        xdg_committed(surface->xdg);
    else if (surface->role == Role::Lock && surface->lock != nullptr)
        lock_surface_commit(surface);
    update_focus();
}

void add_shell() {
    // Version 3 is the first with popup repositioning, which popup_reposition answers. Objects
    // made from the shell take over the version the client bound.
    wl_global_create(compositor->display, &xdg_wm_base_interface, 3, nullptr, bind_wm_base);
}

} // namespace lockcomp
