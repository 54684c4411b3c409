// wl_seat with a keyboard and a pointer, driven by the control channel. The keymap is
// xkbcommon's from the default rules (evdev, pc105, us, whatever the environment says), sent
// sealed through a memory file; the compositor keeps its own xkb state to send the
// modifiers. While the session is locked the keyboard goes to the lock surface last clicked
// (else the first one made that shows) and the pointer only to the lock surface of its
// output; otherwise the keyboard goes to the top window and the pointer to what is under it.
#include "compositor.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <linux/input-event-codes.h>
#include <sys/mman.h>
#include <unistd.h>

#include <wayland-server-protocol.h>
#include <xkbcommon/xkbcommon.h>

namespace lockcomp {
namespace {

// Goes through the global compositor each time, so nothing here may run before main sets it or
// after main clears it.
Seat& seat() {
    return compositor->seat;
}

// Drops each entry equal to item; an item that is not in the list leaves it as it was.
void erase(std::vector<wl_resource*>& list, wl_resource* item) {
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

// Gives null for a null surface. A request's client is not null, so the tests "client_of(focus) ==
// client" below also cover the case of no focus.
wl_client* client_of(const Surface* surface) {
    return surface != nullptr ? wl_resource_get_client(surface->resource) : nullptr;
}

// Calls fn for each object in the list that belongs to the surface's client. A client may hold
// several keyboards or pointers and each one gets the event; with a null surface nothing is sent.
template <typename Fn>
void for_client(const std::vector<wl_resource*>& list, const Surface* surface, Fn fn) {
    wl_client* client = client_of(surface);
    if (client == nullptr)
        return;
    // A copy: a send may make the client fail and lose its objects.
    const std::vector<wl_resource*> copy = list;
    for (wl_resource* resource : copy)
        if (wl_resource_get_client(resource) == client)
            fn(resource);
}

uint32_t next_serial() {
    return wl_display_next_serial(compositor->display);
}

// --- focus ---

bool lock_surface_usable(const LockSurface* lock_surface) {
    // A surface of any lock but the one holding the session does not count, nor does one without a
    // buffer yet or one whose output was removed. Null is allowed and gives false.
    return lock_surface != nullptr && lock_surface->lock == compositor->owner &&
           lock_surface->surface != nullptr && lock_surface->surface->hasBuffer &&
           lock_surface->output != nullptr && !lock_surface->output->removed;
}

// Works out who should have the keyboard without changing anything; update_focus hands the result
// to set_keyboard_focus.
Surface* wanted_keyboard_focus() {
    if (session_hides_windows()) {
        SessionLock* lock = compositor->owner;
        // The session is hidden but no lock client holds it: nobody gets the keyboard, so keys
        // reach no window behind the lock colour.
        if (lock == nullptr)
            return nullptr;
        // The clicked surface wins only while it is usable. Once its output goes or another lock
        // takes over, the choice falls back to the search below.
        if (lock_surface_usable(seat().clickedLock))
            return seat().clickedLock->surface;
        // The lowest order wins wherever it stands in the list: with orders 3, 1 and 2 all usable,
        // the one with 1 is taken.
        LockSurface* first = nullptr;
        for (LockSurface* lock_surface : lock->surfaces)
            if (lock_surface_usable(lock_surface) &&
                (first == nullptr || lock_surface->order < first->order))
                first = lock_surface;
        return first != nullptr ? first->surface : nullptr;
    }
    // The views run from bottom to top, so the first toplevel found from the end is the top
    // window. Popups are passed over, so an open popup does not take the keyboard from it.
    for (auto view = compositor->views.rbegin(); view != compositor->views.rend(); ++view)
        if ((*view)->role == Role::Toplevel && (*view)->surface != nullptr)
            return (*view)->surface;
    return nullptr;
}

// The right and bottom edges are outside: a surface at x 100 and 50 wide takes 100 up to, but not
// including, 150. Two surfaces side by side therefore never both claim the same place.
bool placed_under(const Placed& placed, double x, double y) {
    return x >= placed.x && y >= placed.y && x < placed.x + placed.surface->width() &&
           y < placed.y + placed.surface->height();
}

// The surface under the pointer, with the pointer's place on it.
Surface* wanted_pointer_focus(double* x, double* y) {
    const Output* output = seat().pointerOutput;
    if (output == nullptr)
        return nullptr;
    // While the session is locked this list holds only the output's lock surface and its
    // subsurfaces, which is what keeps the pointer away from the windows.
    const std::vector<Placed> placed = placed_surfaces(*output);
    // The list runs from bottom to top, so it is searched backwards and the topmost hit wins. The
    // place becomes relative to the surface: the pointer at 130,70 over a surface at 100,50 gives
    // 30,20. Without a hit x and y keep the caller's values.
    for (auto item = placed.rbegin(); item != placed.rend(); ++item) {
        if (placed_under(*item, seat().pointerX, seat().pointerY)) {
            *x = seat().pointerX - item->x;
            *y = seat().pointerY - item->y;
            return item->surface;
        }
    }
    return nullptr;
}

// The caller owns the array and must release it with wl_array_release. It holds kernel key codes,
// as key_event stores them, not xkb's.
wl_array pressed_keys() {
    wl_array keys;
    wl_array_init(&keys);
    for (uint32_t key : seat().pressed)
        *static_cast<uint32_t*>(wl_array_add(&keys, sizeof(uint32_t))) = key;
    return keys;
}

// Sends the masks kept in Seat rather than asking xkb; key_event keeps them up to date, also while
// nobody has the focus.
void send_modifiers_to(wl_resource* keyboard) {
    wl_keyboard_send_modifiers(keyboard, next_serial(), seat().depressed, seat().latched,
                               seat().locked, seat().group);
}

// Moves the keyboard: leave to the old client, then the new focus stored, then enter to the new
// one.
void set_keyboard_focus(Surface* surface) {
    Seat& s = seat();
    // Makes repeated update_focus calls cheap: an unchanged focus sends no events and configures
    // no window.
    if (s.keyboardFocus == surface)
        return;
    if (s.keyboardFocus != nullptr) {
        // The old surface's resource must still exist for the leave event. surface_gone sees to
        // that by clearing the focus when a surface goes.
        Surface* old = s.keyboardFocus;
        for_client(s.keyboards, old, [&](wl_resource* keyboard) {
            wl_keyboard_send_leave(keyboard, next_serial(), old->resource);
        });
    }
    s.keyboardFocus = surface;
    if (surface != nullptr) {
        // The enter event carries the keys already held, and the modifiers follow it, so a client
        // that gets the focus in the middle of a chord knows its state.
        wl_array keys = pressed_keys();
        for_client(s.keyboards, surface, [&](wl_resource* keyboard) {
            wl_keyboard_send_enter(keyboard, next_serial(), surface->resource, &keys);
            send_modifiers_to(keyboard);
        });
        wl_array_release(&keys);
    }
    // Unlocked, the window with the keyboard is the activated one.
    if (!session_hides_windows()) {
        // Only a window whose activation changes is configured: moving the keyboard from one
        // window to another configures those two and leaves the rest alone.
        for (XdgSurface* view : compositor->views) {
            const bool active = view->surface != nullptr && view->surface == surface;
            if (view->role == Role::Toplevel && view->activated != active) {
                view->activated = active;
                configure_toplevel(view);
            }
        }
    }
}

// Closes a group of pointer events. Objects bound at a version before the frame event must not be
// sent it, so they are skipped.
void send_pointer_frame(wl_resource* pointer) {
    if (wl_resource_get_version(pointer) >= WL_POINTER_FRAME_SINCE_VERSION)
        wl_pointer_send_frame(pointer);
}

void set_pointer_focus(Surface* surface, double x, double y) {
    Seat& s = seat();
    // Still on the same surface: motion goes out only if the place on it changed. That can also
    // happen with the pointer at rest, when the surface itself has moved under it.
    if (s.pointerFocus == surface) {
        if (surface != nullptr && (x != s.focusX || y != s.focusY)) {
            for_client(s.pointers, surface, [&](wl_resource* pointer) {
                wl_pointer_send_motion(pointer, now_ms(), wl_fixed_from_double(x),
                                       wl_fixed_from_double(y));
                send_pointer_frame(pointer);
            });
        }
        // Kept for seat_get_pointer, which needs the place to enter a pointer object made later.
        s.focusX = x;
        s.focusY = y;
        return;
    }
    if (s.pointerFocus != nullptr) {
        // Leave goes out before enter, and each has its own frame, since the two surfaces may
        // belong to different clients.
        Surface* old = s.pointerFocus;
        for_client(s.pointers, old, [&](wl_resource* pointer) {
            wl_pointer_send_leave(pointer, next_serial(), old->resource);
            send_pointer_frame(pointer);
        });
    }
    s.pointerFocus = surface;
    s.focusX = x;
    s.focusY = y;
    // Each surface entered shows the compositor's cursor until its client sets one.
    s.cursor = Seat::Cursor::Default;
    s.cursorSurface = nullptr;
    if (surface != nullptr) {
        for_client(s.pointers, surface, [&](wl_resource* pointer) {
            wl_pointer_send_enter(pointer, next_serial(), surface->resource,
                                  wl_fixed_from_double(x), wl_fixed_from_double(y));
            send_pointer_frame(pointer);
        });
    }
}

// --- the key table ---

xkb_mod_mask_t shift_mask() {
    // Turns the index of Shift in this keymap into a mask bit, for comparison with the masks that
    // xkb gives for a level.
    return 1u << xkb_keymap_mod_get_index(seat().keymap, XKB_MOD_NAME_SHIFT);
}

// Finds the key that gives KEYSYM, unshifted or with Shift; 0 where none does.
xkb_keycode_t key_for(xkb_keysym_t keysym, bool* needs_shift) {
    xkb_keymap* keymap = seat().keymap;
    // The level is the outer loop, so every key is tried unshifted before any is tried with Shift.
    // "a" is found at level 0 and "A" at level 1. Only the first layout is searched.
    for (xkb_level_index_t level = 0; level < 2; ++level) {
        for (xkb_keycode_t code = xkb_keymap_min_keycode(keymap);
             code <= xkb_keymap_max_keycode(keymap); ++code) {
            // A key with one level has only level 0, so the second round skips it.
            if (xkb_keymap_num_levels_for_key(keymap, code, 0) <= level)
                continue;
            const xkb_keysym_t* syms = nullptr;
            const int count = xkb_keymap_key_get_syms_by_level(keymap, code, 0, level, &syms);
            // A key that gives several keysyms at once at this level does not count as a match.
            if (count != 1 || syms[0] != keysym)
                continue;
            // The same level may be reached by several modifier sets, such as Shift or Caps Lock
            // for a capital letter. Only a set that is empty or just Shift is accepted, because
            // the callers can add nothing else.
            xkb_mod_mask_t masks[4];
            const size_t mask_count =
                xkb_keymap_key_get_mods_for_level(keymap, code, 0, level, masks, 4);
            for (size_t i = 0; i < mask_count; ++i) {
                if (masks[i] == 0 || masks[i] == shift_mask()) {
                    *needs_shift = masks[i] != 0;
                    return code;
                }
            }
        }
    }
    return 0;
}

// Gives the xkb key code for a keysym name or "code:N", or 0 with the reason in error. needs_shift
// stays false for "code:N", which names a key and not what it types.
xkb_keycode_t key_for_name(const std::string& name, bool* needs_shift, std::string* error) {
    *needs_shift = false;
    if (name.rfind("code:", 0) == 0) {
        char* end = nullptr;
        const long code = std::strtol(name.c_str() + 5, &end, 10);
        // An end at the start means no digits ("code:"), and a character left over means trailing
        // text ("code:28x"); both are refused.
        if (end == name.c_str() + 5 || *end != 0 || code < 1 || code > 247) {
            *error = "a key code is code:N with N from 1 to 247 (the kernel's key codes)";
            return 0;
        }
        // xkb's evdev key codes are the kernel's plus 8: "code:28" becomes 36. key_event takes the
        // 8 off again before sending.
        return static_cast<xkb_keycode_t>(code + 8);
    }
    // The exact name is tried first so that "a" and "A" stay different keysyms; only then does the
    // search ignore case, which lets "return" find Return.
    xkb_keysym_t keysym = xkb_keysym_from_name(name.c_str(), XKB_KEYSYM_NO_FLAGS);
    if (keysym == XKB_KEY_NoSymbol)
        keysym = xkb_keysym_from_name(name.c_str(), XKB_KEYSYM_CASE_INSENSITIVE);
    if (keysym == XKB_KEY_NoSymbol) {
        *error = "no keysym named \"" + name + "\"";
        return 0;
    }
    const xkb_keycode_t code = key_for(keysym, needs_shift);
    if (code == 0)
        *error = "no key of the keymap gives \"" + name + "\" unshifted or with Shift";
    return code;
}

// Maps a chord's modifier word, in lower case, to the keysym of its key; several words may share
// one key. Null for an unknown word.
const char* modifier_keysym(const std::string& word) {
    static const struct {
        const char* word;
        const char* keysym;
    } modifiers[] = {
        {"shift", "Shift_L"},          {"ctrl", "Control_L"},
        {"control", "Control_L"},      {"alt", "Alt_L"},
        {"super", "Super_L"},          {"logo", "Super_L"},
        {"altgr", "ISO_Level3_Shift"},
    };
    for (const auto& modifier : modifiers)
        if (word == modifier.word)
            return modifier.keysym;
    return nullptr;
}

// Sends the key's event to the focused client and follows it in the xkb state.
void key_event(xkb_keycode_t code, bool down) {
    Seat& s = seat();
    const uint32_t key = code - 8;
    auto found = std::find(s.pressed.begin(), s.pressed.end(), key);
    // A press of a key already down or a release of one already up is dropped. So pressed never
    // holds a key twice, and xkb sees presses and releases in pairs.
    if (down == (found != s.pressed.end()))
        return;
    if (down)
        s.pressed.push_back(key);
    else
        s.pressed.erase(found);
    const uint32_t time = now_ms();
    // The key goes out before the modifiers it changes, so the client reads it with the modifiers
    // that held until then. With no focus nothing is sent, but the state below is still followed
    // for the next enter.
    for_client(s.keyboards, s.keyboardFocus, [&](wl_resource* keyboard) {
        wl_keyboard_send_key(keyboard, next_serial(), time, key,
                             down ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
    });
    xkb_state_update_key(s.state, code, down ? XKB_KEY_DOWN : XKB_KEY_UP);
    const uint32_t depressed = xkb_state_serialize_mods(s.state, XKB_STATE_MODS_DEPRESSED);
    const uint32_t latched = xkb_state_serialize_mods(s.state, XKB_STATE_MODS_LATCHED);
    const uint32_t locked = xkb_state_serialize_mods(s.state, XKB_STATE_MODS_LOCKED);
    const uint32_t group = xkb_state_serialize_layout(s.state, XKB_STATE_LAYOUT_EFFECTIVE);
    // Only a change is sent: "a" causes no modifiers event, while pressing Shift causes one and
    // releasing it another.
    if (depressed != s.depressed || latched != s.latched || locked != s.locked ||
        group != s.group) {
        s.depressed = depressed;
        s.latched = latched;
        s.locked = locked;
        s.group = group;
        for_client(s.keyboards, s.keyboardFocus, send_modifiers_to);
    }
}

// --- protocol objects ---

void release_request(wl_client*, wl_resource* resource) {
    // Shared by the seat, keyboard, pointer and touch objects. Destroying the resource runs its
    // destroy handler, if it has one, and that takes it off the seat's list.
    wl_resource_destroy(resource);
}

const struct wl_keyboard_interface keyboard_impl = {release_request};

// Runs on a release request and also when the client disconnects. Without it the list would keep a
// dangling pointer that the next key event would use.
void keyboard_gone(wl_resource* resource) {
    erase(seat().keyboards, resource);
}
void pointer_gone(wl_resource* resource) {
    erase(seat().pointers, resource);
}

void pointer_set_cursor(wl_client* client, wl_resource*, uint32_t, wl_resource* surface_resource,
                        int32_t, int32_t) {
    Seat& s = seat();
    // Only the client whose surface has the pointer may set the cursor; a request from another,
    // for instance one that has just lost the pointer, is ignored.
    if (client_of(s.pointerFocus) != client)
        return;
    if (surface_resource == nullptr) {
        s.cursor = Seat::Cursor::Hidden;
        s.cursorSurface = nullptr;
        return;
    }
    Surface* surface = surface_of(surface_resource);
    // A surface keeps its role for life, so one already used as a window or lock surface is
    // refused, while a cursor surface may be set again.
    if (surface->role != Role::None && surface->role != Role::Cursor) {
        wl_resource_post_error(surface_resource, WL_POINTER_ERROR_ROLE,
                               "the cursor surface has another role");
        return;
    }
    surface->role = Role::Cursor;
    s.cursor = Seat::Cursor::Surface;
    // From here frame_done also serves this surface's frame callbacks, although it is not among
    // the placed surfaces; an animated cursor depends on that.
    s.cursorSurface = surface;
}

const struct wl_pointer_interface pointer_impl = {pointer_set_cursor, release_request};
const struct wl_touch_interface touch_impl = {release_request};

void seat_get_pointer(wl_client* client, wl_resource* resource, uint32_t id) {
    wl_resource* pointer =
        wl_resource_create(client, &wl_pointer_interface, wl_resource_get_version(resource), id);
    if (pointer == nullptr) {
        wl_client_post_no_memory(client);
        return;
    }
    wl_resource_set_implementation(pointer, &pointer_impl, nullptr, pointer_gone);
    seat().pointers.push_back(pointer);
    // The client's surface may already have the pointer when this object is made. Enter is sent
    // now, because set_pointer_focus sends it only when the focus changes.
    Surface* focus = seat().pointerFocus;
    if (client_of(focus) == client) {
        wl_pointer_send_enter(pointer, next_serial(), focus->resource,
                              wl_fixed_from_double(seat().focusX),
                              wl_fixed_from_double(seat().focusY));
        send_pointer_frame(pointer);
    }
}

void seat_get_keyboard(wl_client* client, wl_resource* resource, uint32_t id) {
    const int version = wl_resource_get_version(resource);
    wl_resource* keyboard = wl_resource_create(client, &wl_keyboard_interface, version, id);
    if (keyboard == nullptr) {
        wl_client_post_no_memory(client);
        return;
    }
    wl_resource_set_implementation(keyboard, &keyboard_impl, nullptr, keyboard_gone);
    seat().keyboards.push_back(keyboard);
    // The keymap has to come before any enter or key event, or the client could not read the
    // codes. libwayland duplicates the descriptor for sending, so the seat's one file serves every
    // keyboard.
    wl_keyboard_send_keymap(keyboard, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, seat().keymapFd,
                            seat().keymapSize);
    // 25 repeats a second after 600 ms; send_repeat can replace them later.
    if (version >= WL_KEYBOARD_REPEAT_INFO_SINCE_VERSION)
        wl_keyboard_send_repeat_info(keyboard, 25, 600);
    Surface* focus = seat().keyboardFocus;
    if (client_of(focus) == client) {
        // As for the pointer: a keyboard made while its client already has the focus is told at
        // once, with the held keys and the modifiers.
        wl_array keys = pressed_keys();
        wl_keyboard_send_enter(keyboard, next_serial(), focus->resource, &keys);
        wl_array_release(&keys);
        send_modifiers_to(keyboard);
    }
}

void seat_get_touch(wl_client* client, wl_resource* resource, uint32_t id) {
    // No touch capability is offered; a client that asks anyway gets an object that
    // never sends anything.
    wl_resource* touch =
        wl_resource_create(client, &wl_touch_interface, wl_resource_get_version(resource), id);
    if (touch == nullptr) {
        wl_client_post_no_memory(client);
        return;
    }
    wl_resource_set_implementation(touch, &touch_impl, nullptr, nullptr);
}

void seat_gone(wl_resource* resource) {
    erase(seat().seats, resource);
}

const struct wl_seat_interface seat_impl = {seat_get_pointer, seat_get_keyboard, seat_get_touch,
                                            release_request};

void bind_seat(wl_client* client, void*, uint32_t version, uint32_t id) {
    wl_resource* resource =
        wl_resource_create(client, &wl_seat_interface, static_cast<int>(version), id);
    if (resource == nullptr) {
        wl_client_post_no_memory(client);
        return;
    }
    wl_resource_set_implementation(resource, &seat_impl, nullptr, seat_gone);
    seat().seats.push_back(resource);
    wl_seat_send_capabilities(resource, WL_SEAT_CAPABILITY_KEYBOARD | WL_SEAT_CAPABILITY_POINTER);
    if (version >= WL_SEAT_NAME_SINCE_VERSION)
        wl_seat_send_name(resource, "seat0");
}

// Builds the xkb context, keymap and state and the file that clients map. On failure, what is
// already stored in Seat stays there for release_seat to free.
bool make_keymap() {
    Seat& s = seat();
    s.context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    if (s.context == nullptr)
        return false;
    s.keymap = xkb_keymap_new_from_names(s.context, nullptr, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (s.keymap == nullptr)
        return false;
    s.state = xkb_state_new(s.keymap);
    char* text = xkb_keymap_get_as_string(s.keymap, XKB_KEYMAP_FORMAT_TEXT_V1);
    if (s.state == nullptr || text == nullptr)
        return false;
    // The size counts the terminating zero, and the same size is sent to clients with the
    // descriptor.
    const size_t size = std::strlen(text) + 1;
    s.keymapFd = memfd_create("lock-compositor-keymap", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    bool written = s.keymapFd >= 0;
    // A write may take only part of the text, so it goes on from where the last one stopped. An
    // error or a write of nothing clears written and ends the loop.
    for (size_t done = 0; written && done < size;) {
        const ssize_t n = write(s.keymapFd, text + done, size - done);
        written = n > 0;
        done += written ? static_cast<size_t>(n) : 0;
    }
    std::free(text);
    // Sealed: every client maps the same file, and none may change it under the others.
    if (!written || fcntl(s.keymapFd, F_ADD_SEALS,
                          F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0)
        return false;
    s.keymapSize = static_cast<uint32_t>(size);
    return true;
}

const std::string describe_focus(const Surface* surface) {
    if (surface == nullptr)
        return "nobody";
    // A lock surface is named by its output and a window by its title; anything else that can have
    // the focus, such as a subsurface, is just "surface".
    if (surface->lock != nullptr && surface->lock->output != nullptr)
        return "lock " + surface->lock->output->name;
    if (surface->xdg != nullptr)
        return "window \"" + surface->xdg->title + "\"";
    return "surface";
}

} // namespace

std::string keyboard_focus_text() {
    return describe_focus(seat().keyboardFocus);
}
std::string pointer_focus_text() {
    return describe_focus(seat().pointerFocus);
}

// Works out both focuses afresh from the present state and sends what changed. Whatever alters the
// windows, the outputs, the lock or the pointer's place has to be followed by this call, or events
// keep going to the old surface.
void update_focus() {
    // At shutdown main sets ending before it destroys the clients, so their surfaces going away do
    // not move the focus to others that are about to go too.
    if (compositor->display == nullptr || compositor->ending)
        return;
    set_keyboard_focus(wanted_keyboard_focus());
    double x = 0, y = 0;
    Surface* pointer = wanted_pointer_focus(&x, &y);
    set_pointer_focus(pointer, x, y);
}

// Forgets a surface without sending leave, since its resource is on the way out. It picks no new
// focus; the next update_focus does that.
void surface_gone(Surface* surface) {
    Seat& s = seat();
    if (s.keyboardFocus == surface)
        s.keyboardFocus = nullptr;
    if (s.pointerFocus == surface) {
        s.pointerFocus = nullptr;
        s.cursor = Seat::Cursor::Default;
    }
    if (s.cursorSurface == surface) {
        s.cursorSurface = nullptr;
        s.cursor = Seat::Cursor::Default;
    }
}

// Reads the whole chord before sending anything, so a wrong modifier or key name gives an error
// with no key pressed.
bool send_key(const std::string& chord, const std::string& action, std::string* error) {
    if (action != "tap" && action != "press" && action != "release") {
        *error = "a key is tapped, pressed or released, not \"" + action + "\"";
        return false;
    }
    // "ctrl+alt+Delete": modifiers first, the key last ("plus" names the + key itself).
    std::vector<xkb_keycode_t> held;
    size_t start = 0;
    // Each turn takes one word before a "+". For "ctrl+alt+x" the signs are at 4 and 8, which
    // gives "ctrl" and "alt" and leaves start at 9, where the key "x" begins.
    for (size_t plus; (plus = chord.find('+', start)) != std::string::npos && plus > start;
         start = plus + 1) {
        const char* keysym = modifier_keysym(chord.substr(start, plus - start));
        bool shift = false;
        const xkb_keycode_t code = keysym != nullptr ? key_for_name(keysym, &shift, error) : 0;
        if (code == 0) {
            *error = "no modifier \"" + chord.substr(start, plus - start) +
                     "\" (shift, ctrl, alt, super, altgr)";
            return false;
        }
        held.push_back(code);
    }
    bool shift = false;
    const xkb_keycode_t code = key_for_name(chord.substr(start), &shift, error);
    if (code == 0)
        return false;
    // Added after the named modifiers, and for a tap only. In "shift+A" Shift is then listed
    // twice, which does no harm: key_event drops the second press and the second release.
    if (shift && action == "tap") {
        bool unused = false;
        held.push_back(key_for_name("Shift_L", &unused, error));
    }
    // A tap of "ctrl+x" sends ctrl down, x down, x up, ctrl up. A press stops halfway and leaves
    // the keys held until a release of the same chord; modifiers come up in the reverse order.
    if (action != "release")
        for (xkb_keycode_t modifier : held)
            key_event(modifier, true);
    if (action != "release")
        key_event(code, true);
    if (action != "press")
        key_event(code, false);
    if (action != "press")
        for (auto modifier = held.rbegin(); modifier != held.rend(); ++modifier)
            key_event(*modifier, false);
    return true;
}

// Types as it reads: an error at a later character leaves the earlier ones already sent.
bool type_text(const std::string& text, std::string* error) {
    for (size_t i = 0; i < text.size();) {
        // One UTF-8 sequence at a time.
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        const size_t length = lead < 0x80 ? 1 : lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : 4;
        // The mask keeps the lead byte's payload bits, and each following byte adds six. For the
        // bytes C3 A9 the length is 2, the lead gives 3, and 3 * 64 + 0x29 is 0xE9.
        uint32_t codepoint = length == 1 ? lead : lead & (0x3f >> (length - 1));
        // Checked before the loop below, which would otherwise read past the end on a sequence
        // that is cut short.
        if (i + length > text.size()) {
            *error = "the text is not UTF-8";
            return false;
        }
        for (size_t k = 1; k < length; ++k)
            codepoint = (codepoint << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3f);
        i += length;
        const xkb_keysym_t keysym = xkb_utf32_to_keysym(codepoint);
        bool shift = false;
        const xkb_keycode_t code = keysym != XKB_KEY_NoSymbol ? key_for(keysym, &shift) : 0;
        if (code == 0) {
            *error = "no key of the keymap types U+" + std::to_string(codepoint);
            return false;
        }
        bool unused = false;
        // Shift goes down and up around each character that needs it, so it is not held over to
        // the next one.
        const xkb_keycode_t shift_key = shift ? key_for_name("Shift_L", &unused, error) : 0;
        if (shift_key != 0)
            key_event(shift_key, true);
        key_event(code, true);
        key_event(code, false);
        if (shift_key != 0)
            key_event(shift_key, false);
    }
    return true;
}

bool move_pointer(const std::string& name, double x, double y, std::string* error) {
    Output* output = find_output(name);
    if (output == nullptr) {
        *error = "no output \"" + name + "\"";
        return false;
    }
    // Written as a negated "inside" test so that a NaN is refused too. The far edges are outside:
    // on an output 1024 wide, 1023.5 is accepted and 1024 is not.
    if (!(x >= 0 && y >= 0 && x < output->logicalWidth() && y < output->logicalHeight())) {
        *error = "the place is outside " + name;
        return false;
    }
    seat().pointerOutput = output;
    seat().pointerX = x;
    seat().pointerY = y;
    // Sends the motion, or the leave and enter, that the new place calls for.
    update_focus();
    return true;
}

bool resend_keymap(const std::string& which, std::string* error) {
    int fd = seat().keymapFd;
    uint32_t size = seat().keymapSize;
    if (which == "garbage") {
        // As long as a keymap, none of it a keymap's text.
        fd = memfd_create("lock-compositor-garbage", MFD_CLOEXEC);
        std::string bytes(size, '\0');
        // The values run from 1 to 250 (1, 38, 75 and so on), so no zero byte ends the text early;
        // the last byte stays zero, as in a real keymap's text.
        for (uint32_t i = 0; i + 1 < size; ++i)
            bytes[i] = char(1 + (i * 37) % 250);
        if (fd < 0 || write(fd, bytes.data(), size) != ssize_t(size)) {
            *error = "cannot make the garbage keymap";
            if (fd >= 0)
                close(fd);
            return false;
        }
    } else if (which != "good") {
        *error = "a keymap is garbage or good";
        return false;
    }
    // Goes to every keyboard, focused or not. The compositor's own keymap and state are untouched,
    // so keys sent afterwards keep the same codes.
    for (wl_resource* keyboard : seat().keyboards)
        wl_keyboard_send_keymap(keyboard, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd, size);
    // The garbage file can be closed at once because libwayland queued its own duplicate. The
    // seat's descriptor must stay open for keyboards made later.
    if (fd != seat().keymapFd)
        close(fd);
    return true;
}

// The values are not stored: a keyboard made afterwards starts with the usual 25 and 600 again.
void send_repeat(int32_t rate, int32_t delay) {
    for (wl_resource* keyboard : seat().keyboards) {
        if (wl_resource_get_version(keyboard) >= WL_KEYBOARD_REPEAT_INFO_SINCE_VERSION)
            wl_keyboard_send_repeat_info(keyboard, rate, delay);
    }
}

bool press_button(const std::string& name, const std::string& action, std::string* error) {
    static const struct {
        const char* name;
        uint32_t code;
    } buttons[] = {{"left", BTN_LEFT}, {"right", BTN_RIGHT}, {"middle", BTN_MIDDLE}};
    uint32_t code = 0;
    for (const auto& button : buttons)
        if (name == button.name)
            code = button.code;
    // A code still 0 means that no name matched, as none of the three buttons has the code 0.
    if (code == 0 || (action != "click" && action != "press" && action != "release")) {
        *error = "a button is left, right or middle, clicked, pressed or released";
        return false;
    }
    Seat& s = seat();
    // Only a press moves the keyboard; a release on its own leaves the focus and the window order
    // alone.
    if (s.pointerFocus != nullptr && action != "release") {
        // A click gives the keyboard to what it lands on: the lock surface it is on, or the
        // window, raised.
        Surface* root = s.pointerFocus;
        // Climbs from a subsurface to the surface at its root, so a click on any part of a window
        // or lock surface counts for the whole.
        while (root->sub != nullptr && root->sub->parent != nullptr)
            root = root->sub->parent;
        if (root->lock != nullptr) {
            s.clickedLock = root->lock;
        } else if (root->xdg != nullptr && root->xdg->role == Role::Toplevel) {
            auto& views = compositor->views;
            auto found = std::find(views.begin(), views.end(), root->xdg);
            // Moves the window to the end, which is the top, and keeps the order of the others: a
            // click on A in A, B, C gives B, C, A.
            if (found != views.end())
                std::rotate(found, found + 1, views.end());
        }
    }
    // Comes before the button event, so the client has the keyboard by the time it sees the click,
    // and the button goes to whatever is under the pointer after the raise.
    update_focus();
    // A click passes both turns, first down and then up; a press skips the second and a release
    // the first.
    for (const bool down : {true, false}) {
        if ((down && action == "release") || (!down && action == "press"))
            continue;
        for_client(s.pointers, s.pointerFocus, [&](wl_resource* pointer) {
            wl_pointer_send_button(pointer, next_serial(), now_ms(), code,
                                   down ? WL_POINTER_BUTTON_STATE_PRESSED
                                        : WL_POINTER_BUTTON_STATE_RELEASED);
            send_pointer_frame(pointer);
        });
    }
    return true;
}

// Sends one vertical axis event to the client under the pointer. With no surface there nothing is
// sent, and the answer is still true.
bool scroll(double amount, std::string*) {
    for_client(seat().pointers, seat().pointerFocus, [&](wl_resource* pointer) {
        wl_pointer_send_axis(pointer, now_ms(), WL_POINTER_AXIS_VERTICAL_SCROLL,
                             wl_fixed_from_double(amount));
        send_pointer_frame(pointer);
    });
    return true;
}

bool add_seat() {
    // The keymap has to exist before the global does, since a client that binds the seat may ask
    // for a keyboard, which is sent the keymap at once.
    if (!make_keymap())
        return false;
    return wl_global_create(compositor->display, &wl_seat_interface, 7, nullptr, bind_seat) !=
           nullptr;
}

// Call it after the clients are destroyed, as their destroy handlers still use the seat's lists,
// and before the global compositor is cleared. xkbcommon's unref functions accept null, so it also
// works after a failed make_keymap.
void release_seat() {
    Seat& s = seat();
    if (s.keymapFd >= 0)
        close(s.keymapFd);
    xkb_state_unref(s.state);
    xkb_keymap_unref(s.keymap);
    xkb_context_unref(s.context);
    s = Seat{};
}

} // namespace lockcomp
