// The test compositor's own client: takes the session lock the right way or one of the
// wrong ways, or shows a plain window, and says on standard output (a line each) what it
// is sent.
//
//   lock_client lock [FLAW]   locks with a lock surface on every output (on outputs
//                             added later too), each drawn with moving stripes, and
//                             unlocks on Return; FLAW makes it break the protocol:
//       buffer-before-ack  commits the first buffer before it acks the configure
//       wrong-size         draws 8 pixels narrower than configured
//       null-buffer        commits without a buffer after the ack
//       bad-serial         acks a serial that was never sent
//       missing-output     makes a lock surface for the first output only
//       duplicate-output   makes two lock surfaces for the first output
//       unlock-early       unlocks without waiting for `locked`
//       xdg-surface        asks for a lock surface on a surface that is a window's
//       committed-surface  asks for one on a surface that was committed with a buffer
//       destroy-locked     destroys the lock after `locked` instead of unlocking
//   lock_client window TITLE  a 320x240 window that says which keys it gets
//
// Lines: "locked", "finished", "unlocked", "key NAME" (as its own xkb state reads the
// compositor's keymap), "keyboard enter|leave", "pointer enter X Y", "button N",
// "configure W H", "error INTERFACE CODE" (a protocol error, exit code 4; INTERFACE is
// "destroyed" where the object was one that the request destroyed).
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include "ext-session-lock-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace {

// Empty for a correct run, since window mode and a plain `lock` both leave it so. Each deviation
// is a string comparison at the point where it happens, so a name that matches none of them gives
// a correct lock.
std::string flaw;

wl_display* display = nullptr;
wl_compositor* compositor = nullptr;
wl_shm* shm = nullptr;
wl_seat* seat = nullptr;
xdg_wm_base* wm_base = nullptr;
ext_session_lock_manager_v1* manager = nullptr;
// Non-null only while the lock object exists. cover() and unlock() test it first, so every path
// that destroys the object also has to clear this pointer.
ext_session_lock_v1* lock = nullptr;
// Set by the `locked` event and never cleared. It tells a refused lock from one that was granted
// and ended later, and lets Return unlock.
bool locked = false;
bool quit = false;
// Returned from main once quit is set: 0 after an unlock or a closed window, 1 when a buffer
// cannot be made, 3 when the lock finishes without ever being granted. Usage errors (2) and
// protocol errors (4) are returned by main directly.
int exit_code = 0;

xkb_context* xkb = nullptr;
xkb_keymap* keymap = nullptr;
// Null until a keymap has compiled, and null again if a later one fails to compile; the key and
// modifier handlers do nothing in that case.
xkb_state* key_state = nullptr;

void say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    // Standard output is block-buffered when it is a pipe, so without the flush a reader waiting
    // for a line would not see it until much later.
    std::fflush(stdout);
}

// --- buffers: one shared-memory buffer each, remade when the size changes ---

struct Buffer {
    wl_buffer* buffer = nullptr;
    uint32_t* pixels = nullptr;
    int width = 0, height = 0;
    // True from the attach until the compositor's release event. While it is set the compositor
    // may still read the pixels, so present() neither draws into the buffer nor remakes it.
    bool busy = false;
};

void buffer_release(void* data, wl_buffer*) {
    static_cast<Buffer*>(data)->busy = false;
}
const wl_buffer_listener buffer_listener = {buffer_release};

// Replaces whatever the buffer held with a new one of the given size, its pixels mapped and
// writable. On failure the old contents are already gone and the struct is empty. The struct's
// address becomes the release listener's data, so it must not move afterwards.
bool make_buffer(Buffer* buffer, int width, int height) {
    if (buffer->buffer != nullptr) {
        wl_buffer_destroy(buffer->buffer);
        // The length comes from the old width and height, so the unmapping has to come before the
        // reset below.
        munmap(buffer->pixels, static_cast<size_t>(buffer->width) * buffer->height * 4);
        *buffer = Buffer{};
    }
    // Four bytes a pixel with no padding between rows: 320x240 takes 307200 bytes, with a stride
    // of 1280.
    const size_t size = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    const int fd = memfd_create("lock-client", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, static_cast<off_t>(size)) != 0)
        return false;
    void* memory = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (memory == MAP_FAILED) {
        close(fd);
        return false;
    }
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<int32_t>(size));
    buffer->buffer =
        wl_shm_pool_create_buffer(pool, 0, width, height, width * 4, WL_SHM_FORMAT_XRGB8888);
    // The buffer keeps the pool's storage alive, so the pool object can go at once. The descriptor
    // can be closed too, because the mapping stays valid without it.
    wl_shm_pool_destroy(pool);
    close(fd);
    buffer->pixels = static_cast<uint32_t*>(memory);
    buffer->width = width;
    buffer->height = height;
    wl_buffer_add_listener(buffer->buffer, &buffer_listener, buffer);
    return true;
}

// Stripes that move by a step each frame: the picture flows.
void draw(Buffer* buffer, uint32_t frame, uint32_t tint) {
    // Stripes are 16 pixels wide along x + y and shift by 4 each frame, so the pattern repeats
    // after 8 frames. A horizontal ramp is OR-ed into the green byte: at x = 160 of 320 it adds
    // 160 * 255 / 320 = 127.
    for (int y = 0; y < buffer->height; ++y)
        for (int x = 0; x < buffer->width; ++x)
            buffer->pixels[static_cast<size_t>(y) * buffer->width + x] =
                ((static_cast<uint32_t>(x + y) + frame * 4) / 16 % 2 ? 0xff202020 : tint) |
                ((static_cast<uint32_t>(x) * 255 / static_cast<uint32_t>(buffer->width)) << 8);
}

// --- outputs and their lock surfaces ---

struct Output {
    // The registry's number for the global, kept because a removal event carries nothing else to
    // find the output by.
    uint32_t name = 0;
    wl_output* output = nullptr;
    wl_surface* surface = nullptr;
    ext_session_lock_surface_v1* lock_surface = nullptr;
    // Two buffers, so that one can be drawn while the compositor still holds the other.
    Buffer buffers[2];
    int width = 0, height = 0;
    uint32_t frame = 0;
    // The pending frame callback, or null when none is outstanding. A configure uses it to decide
    // whether it has to start the drawing itself.
    wl_callback* frame_callback = nullptr;
};
// Holds pointers because each Output is handed to listeners as their data: its address must stay
// the same while the vector grows or loses entries.
std::vector<Output*> outputs;

void present(Output* output);

void frame_done(void* data, wl_callback* callback, uint32_t) {
    auto* output = static_cast<Output*>(data);
    wl_callback_destroy(callback);
    // Cleared before present(), which stores the next callback here. The two functions call each
    // other through the compositor, and that keeps the animation running at the pace it asks for
    // frames.
    output->frame_callback = nullptr;
    present(output);
}
const wl_callback_listener frame_listener = {frame_done};

// Draws and commits one frame at the last configured size. The size is read afresh each time, so a
// resize takes effect on the next frame, and each buffer is remade only when its own turn comes.
void present(Output* output) {
    int width = output->width;
    // An output configured at 1920 wide gets a 1912 wide buffer, which breaks the rule that a lock
    // surface matches its configured size exactly.
    if (flaw == "wrong-size")
        width -= 8;
    Buffer* buffer = !output->buffers[0].busy ? &output->buffers[0] : &output->buffers[1];
    if (buffer->busy)
        return;
    if ((buffer->width != width || buffer->height != output->height) &&
        !make_buffer(buffer, width, output->height)) {
        say("no memory for a buffer");
        quit = true;
        exit_code = 1;
        return;
    }
    draw(buffer, ++output->frame, 0xff3050c0);
    if (flaw != "null-buffer") {
        wl_surface_attach(output->surface, buffer->buffer, 0, 0);
        // Marked only when really attached: a buffer the compositor never received would get no
        // release event and would stay busy for good.
        buffer->busy = true;
    }
    wl_surface_damage_buffer(output->surface, 0, 0, width, output->height);
    // The frame request is part of the surface's pending state, so it must come before the commit
    // that it belongs to.
    output->frame_callback = wl_surface_frame(output->surface);
    wl_callback_add_listener(output->frame_callback, &frame_listener, output);
    wl_surface_commit(output->surface);
}

void lock_surface_configure(void* data, ext_session_lock_surface_v1* lock_surface, uint32_t serial,
                            uint32_t width, uint32_t height) {
    auto* output = static_cast<Output*>(data);
    say("configure " + std::to_string(width) + " " + std::to_string(height));
    output->width = static_cast<int>(width);
    output->height = static_cast<int>(height);
    // The commit goes out ahead of the ack here, so the surface gets its buffer while the
    // configure is still unanswered.
    if (flaw == "buffer-before-ack") {
        present(output);
        ext_session_lock_surface_v1_ack_configure(lock_surface, serial);
        return;
    }
    ext_session_lock_surface_v1_ack_configure(lock_surface,
                                              flaw == "bad-serial" ? serial + 100 : serial);
    // With a callback pending, frame_done() will draw at the new size anyway. Presenting here as
    // well would start a second chain of frames and lose the pointer to the first callback.
    if (output->frame_callback == nullptr)
        present(output);
}
const ext_session_lock_surface_v1_listener lock_surface_listener = {lock_surface_configure};

// Gives the output its lock surface, at most once. Nothing happens while there is no lock, which
// covers outputs announced before run_lock() as well as window mode. The surface is not committed
// here: the first commit has to wait for the configure, which lock_surface_configure() answers.
void cover(Output* output) {
    if (lock == nullptr || output->lock_surface != nullptr)
        return;
    if (flaw == "missing-output" && output != outputs.front())
        return;
    output->surface = wl_compositor_create_surface(compositor);
    // The surface is tied to an xdg_surface first, so the lock surface request below names one
    // that already belongs to a window.
    if (flaw == "xdg-surface" && wm_base != nullptr)
        xdg_wm_base_get_xdg_surface(wm_base, output->surface);
    if (flaw == "committed-surface") {
        // The commit gives the surface content before it is offered to the lock, which the
        // protocol forbids.
        make_buffer(&output->buffers[0], 64, 64);
        wl_surface_attach(output->surface, output->buffers[0].buffer, 0, 0);
        wl_surface_commit(output->surface);
    }
    output->lock_surface =
        ext_session_lock_v1_get_lock_surface(lock, output->surface, output->output);
    ext_session_lock_surface_v1_add_listener(output->lock_surface, &lock_surface_listener, output);
    if (flaw == "duplicate-output") {
        // The second surface is a fresh one, so the only thing wrong with the request is that the
        // output already has a lock surface.
        wl_surface* second = wl_compositor_create_surface(compositor);
        ext_session_lock_v1_get_lock_surface(lock, second, output->output);
    }
}

// Takes ownership of the output and frees it; the caller must drop its pointer from the vector.
// The callback goes first, since a frame event arriving later would use the deleted Output. The
// lock surface is destroyed before the wl_surface that it gives a role to.
void uncover(Output* output) {
    if (output->frame_callback != nullptr)
        wl_callback_destroy(output->frame_callback);
    if (output->lock_surface != nullptr)
        ext_session_lock_surface_v1_destroy(output->lock_surface);
    if (output->surface != nullptr)
        wl_surface_destroy(output->surface);
    for (Buffer& buffer : output->buffers)
        if (buffer.buffer != nullptr) {
            wl_buffer_destroy(buffer.buffer);
            munmap(buffer.pixels, static_cast<size_t>(buffer.width) * buffer.height * 4);
        }
    wl_output_destroy(output->output);
    delete output;
}

// --- the lock ---

void lock_locked(void*, ext_session_lock_v1*) {
    locked = true;
    say("locked");
    if (flaw == "destroy-locked") {
        // Plain destroy is not allowed once the lock is granted; the request for that state is
        // unlock_and_destroy. The proxy is gone when the error comes back, so main reports it as
        // "destroyed".
        ext_session_lock_v1_destroy(lock);
        lock = nullptr;
    }
}

void lock_finished(void*, ext_session_lock_v1*) {
    say("finished");
    // Without an earlier `locked`, the compositor refused the lock, so the object is destroyed and
    // the client ends with code 3. After `locked` the event is only reported, and the lock object
    // stays for unlock() to use.
    if (!locked) {
        ext_session_lock_v1_destroy(lock);
        lock = nullptr;
        quit = true;
        exit_code = 3;
    }
}
const ext_session_lock_v1_listener lock_listener = {lock_locked, lock_finished};

void unlock() {
    if (lock == nullptr)
        return;
    ext_session_lock_v1_unlock_and_destroy(lock);
    // Cleared before the roundtrip, which dispatches events: a second Return handled inside it
    // finds no lock and returns.
    lock = nullptr;
    // The unlock must reach the compositor before the client ends.
    wl_display_roundtrip(display);
    say("unlocked");
    quit = true;
}

// --- the window ---

struct Window {
    wl_surface* surface = nullptr;
    xdg_surface* xdg = nullptr;
    xdg_toplevel* toplevel = nullptr;
    Buffer buffer;
} window;

void wm_base_ping(void*, xdg_wm_base* base, uint32_t serial) {
    xdg_wm_base_pong(base, serial);
}
const xdg_wm_base_listener wm_base_listener = {wm_base_ping};

// Closes each configure sequence, after toplevel_configure() has printed the suggested size. That
// size is not followed: the buffer is drawn once at 320x240 and attached again on every configure.
// The ack must come before the commit that answers it.
void xdg_configure(void*, xdg_surface* surface, uint32_t serial) {
    xdg_surface_ack_configure(surface, serial);
    if (window.buffer.buffer == nullptr && make_buffer(&window.buffer, 320, 240))
        draw(&window.buffer, 0, 0xffc07030);
    wl_surface_attach(window.surface, window.buffer.buffer, 0, 0);
    wl_surface_damage_buffer(window.surface, 0, 0, 320, 240);
    wl_surface_commit(window.surface);
}
const xdg_surface_listener xdg_listener = {xdg_configure};

void toplevel_configure(void*, xdg_toplevel*, int32_t width, int32_t height, wl_array*) {
    say("configure " + std::to_string(width) + " " + std::to_string(height));
}
void toplevel_close(void*, xdg_toplevel*) {
    quit = true;
}
void toplevel_bounds(void*, xdg_toplevel*, int32_t, int32_t) {}
void toplevel_capabilities(void*, xdg_toplevel*, wl_array*) {}
const xdg_toplevel_listener toplevel_listener = {toplevel_configure, toplevel_close,
                                                 toplevel_bounds, toplevel_capabilities};

// --- input ---

void keyboard_keymap(void*, wl_keyboard*, uint32_t format, int32_t fd, uint32_t size) {
    if (format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1) {
        // The descriptor belongs to the client whatever the format is, so each path out of this
        // function closes it.
        close(fd);
        return;
    }
    void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    close(fd);
    if (text == MAP_FAILED) {
        say("keymap cannot be read");
        return;
    }
    // The old state and keymap are dropped only once the new text is mapped; if mapping fails the
    // old ones stay in use. Both calls accept null, which is what they get the first time.
    xkb_state_unref(key_state);
    xkb_keymap_unref(keymap);
    keymap = xkb_keymap_new_from_string(xkb, static_cast<const char*>(text),
                                        XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
    munmap(text, size);
    key_state = keymap != nullptr ? xkb_state_new(keymap) : nullptr;
    say(keymap != nullptr ? "keymap" : "keymap does not compile");
}
void keyboard_enter(void*, wl_keyboard*, uint32_t, wl_surface*, wl_array*) {
    say("keyboard enter");
}
void keyboard_leave(void*, wl_keyboard*, uint32_t, wl_surface*) {
    say("keyboard leave");
}
void keyboard_key(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t key, uint32_t state) {
    // Releases are ignored, so each press gives one line.
    if (state != WL_KEYBOARD_KEY_STATE_PRESSED || key_state == nullptr)
        return;
    // The protocol sends evdev key codes, and xkb codes are 8 higher: Return is 28 on the wire and
    // 36 here. A key that gives no single symbol is printed as "NoSymbol".
    const xkb_keysym_t keysym = xkb_state_key_get_one_sym(key_state, key + 8);
    char name[64];
    xkb_keysym_get_name(keysym, name, sizeof name);
    say(std::string("key ") + name);
    // In window mode `locked` stays false, so Return is only printed there.
    if (keysym == XKB_KEY_Return && locked && manager != nullptr)
        unlock();
}
void keyboard_modifiers(void*, wl_keyboard*, uint32_t, uint32_t depressed, uint32_t latched,
                        uint32_t locked_mods, uint32_t group) {
    // The compositor tracks the modifiers and the client only copies them. Without this, Shift
    // with the a key would read as "a" instead of "A". The layout arrives as one effective group,
    // so it goes into the last argument and the other two layout fields stay 0.
    if (key_state != nullptr)
        xkb_state_update_mask(key_state, depressed, latched, locked_mods, 0, 0, group);
}
void keyboard_repeat(void*, wl_keyboard*, int32_t rate, int32_t delay) {
    say("repeat " + std::to_string(rate) + " " + std::to_string(delay));
}
const wl_keyboard_listener keyboard_listener = {keyboard_keymap,    keyboard_enter,
                                                keyboard_leave,     keyboard_key,
                                                keyboard_modifiers, keyboard_repeat};

void pointer_enter(void*, wl_pointer* pointer, uint32_t serial, wl_surface*, wl_fixed_t x,
                   wl_fixed_t y) {
    // Over a lock surface the cursor is hidden, as a locker's would be.
    if (manager != nullptr)
        wl_pointer_set_cursor(pointer, serial, nullptr, 0, 0);
    // Coordinates are surface-local 24.8 fixed point, and the fraction is dropped: 10.75 prints as
    // 10.
    say("pointer enter " + std::to_string(wl_fixed_to_int(x)) + " " +
        std::to_string(wl_fixed_to_int(y)));
}
void pointer_leave(void*, wl_pointer*, uint32_t, wl_surface*) {
    say("pointer leave");
}
void pointer_motion(void*, wl_pointer*, uint32_t, wl_fixed_t, wl_fixed_t) {}
void pointer_button(void*, wl_pointer*, uint32_t, uint32_t, uint32_t button, uint32_t state) {
    if (state == WL_POINTER_BUTTON_STATE_PRESSED)
        say("button " + std::to_string(button));
}
void pointer_axis(void*, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) {}
void pointer_frame(void*, wl_pointer*) {}
void pointer_axis_source(void*, wl_pointer*, uint32_t) {}
void pointer_axis_stop(void*, wl_pointer*, uint32_t, uint32_t) {}
void pointer_axis_discrete(void*, wl_pointer*, uint32_t, int32_t) {}
// The seat is bound at version 5, so the handlers up to axis_discrete can be called. The last
// entry fills the slot of a later event with the same signature, which that version does not send.
const wl_pointer_listener pointer_listener = {
    pointer_enter,         pointer_leave,        pointer_motion,      pointer_button,
    pointer_axis,          pointer_frame,        pointer_axis_source, pointer_axis_stop,
    pointer_axis_discrete, pointer_axis_discrete};

// The capabilities event can come more than once. These flags keep a repeat from creating a second
// device, which would print every event twice.
bool have_keyboard = false, have_pointer = false;
void seat_capabilities(void*, wl_seat* s, uint32_t capabilities) {
    if ((capabilities & WL_SEAT_CAPABILITY_KEYBOARD) && !have_keyboard) {
        have_keyboard = true;
        wl_keyboard_add_listener(wl_seat_get_keyboard(s), &keyboard_listener, nullptr);
    }
    if ((capabilities & WL_SEAT_CAPABILITY_POINTER) && !have_pointer) {
        have_pointer = true;
        wl_pointer_add_listener(wl_seat_get_pointer(s), &pointer_listener, nullptr);
    }
}
void seat_name(void*, wl_seat*, const char*) {}
const wl_seat_listener seat_listener = {seat_capabilities, seat_name};

// --- the registry ---

void global_added(void*, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
    const std::string which = interface;
    if (which == wl_compositor_interface.name) {
        compositor = static_cast<wl_compositor*>(
            wl_registry_bind(registry, name, &wl_compositor_interface, 4));
    } else if (which == wl_shm_interface.name) {
        shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    } else if (which == wl_seat_interface.name) {
        seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 5));
        wl_seat_add_listener(seat, &seat_listener, nullptr);
    } else if (which == xdg_wm_base_interface.name) {
        wm_base =
            static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
        xdg_wm_base_add_listener(wm_base, &wm_base_listener, nullptr);
    } else if (which == ext_session_lock_manager_v1_interface.name) {
        manager = static_cast<ext_session_lock_manager_v1*>(
            wl_registry_bind(registry, name, &ext_session_lock_manager_v1_interface, 1));
    } else if (which == wl_output_interface.name) {
        auto* output = new Output;
        output->name = name;
        output->output =
            static_cast<wl_output*>(wl_registry_bind(registry, name, &wl_output_interface, 3));
        outputs.push_back(output);
        // An output that arrives while locked is covered at once.
        cover(output);
    }
}

// Every removed global is reported here, not just outputs, so a name that matches no entry is
// ignored. The search must stop after the erase, which invalidates the iterator.
void global_removed(void*, wl_registry*, uint32_t name) {
    for (auto output = outputs.begin(); output != outputs.end(); ++output) {
        if ((*output)->name == name) {
            uncover(*output);
            outputs.erase(output);
            return;
        }
    }
}
const wl_registry_listener registry_listener = {global_added, global_removed};

int run_lock() {
    if (manager == nullptr || outputs.empty()) {
        say("no session lock manager or no output");
        return 1;
    }
    lock = ext_session_lock_manager_v1_lock(manager);
    ext_session_lock_v1_add_listener(lock, &lock_listener, nullptr);
    if (flaw == "unlock-early") {
        // Sent right behind the lock request, before any event has been read. With the lock
        // cleared, the loop below makes no surfaces.
        ext_session_lock_v1_unlock_and_destroy(lock);
        lock = nullptr;
    }
    // Surfaces are made without waiting for `locked`, because the compositor may hold that event
    // back until every output is covered.
    for (Output* output : outputs)
        cover(output);
    return 0;
}

// Only starts the window; the picture is attached later, in xdg_configure().
int run_window(const char* title) {
    if (wm_base == nullptr) {
        say("no xdg_wm_base");
        return 1;
    }
    window.surface = wl_compositor_create_surface(compositor);
    window.xdg = xdg_wm_base_get_xdg_surface(wm_base, window.surface);
    xdg_surface_add_listener(window.xdg, &xdg_listener, nullptr);
    window.toplevel = xdg_surface_get_toplevel(window.xdg);
    xdg_toplevel_add_listener(window.toplevel, &toplevel_listener, nullptr);
    xdg_toplevel_set_title(window.toplevel, title);
    // A commit without a buffer asks for the first configure. Attaching one before that configure
    // is acked would be a protocol error.
    wl_surface_commit(window.surface);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc >= 2 ? argv[1] : "";
    // FLAW is optional but TITLE is not: `lock` passes with 2 or 3 arguments counting the program
    // name, `window` with exactly 3. No arguments gives an empty mode, which fails both tests.
    if (!(mode == "lock" && argc <= 3) && !(mode == "window" && argc == 3)) {
        std::fprintf(stderr, "usage: lock_client lock [FLAW] | lock_client window TITLE\n");
        return 2;
    }
    flaw = mode == "lock" && argc == 3 ? argv[2] : "";
    display = wl_display_connect(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "lock_client: cannot connect to the compositor\n");
        return 1;
    }
    xkb = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registry_listener, nullptr);
    // Waits until the initial globals have been announced and bound, so that the checks here and
    // in run_lock() and run_window() see them. Events from the newly bound objects, such as the
    // seat's capabilities, come later in the main loop.
    wl_display_roundtrip(display);
    if (compositor == nullptr || shm == nullptr) {
        say("no wl_compositor or wl_shm");
        return 1;
    }
    int status = mode == "lock" ? run_lock() : run_window(argv[2]);
    if (status != 0)
        return status;
    // Everything after setup happens in the listeners called from here. The loop ends when one of
    // them sets quit, or when dispatch returns -1 because the connection failed.
    while (!quit && wl_display_dispatch(display) >= 0) {
    }
    if (!quit) {
        const wl_interface* interface = nullptr;
        uint32_t id = 0;
        const uint32_t code = wl_display_get_protocol_error(display, &interface, &id);
        // The code and interface mean something only when the connection failed with EPROTO. Other
        // failures, such as the compositor going away, fall through to exit code 1.
        if (wl_display_get_error(display) == EPROTO) {
            // An error on an object the client destroyed itself (a destructor request that
            // was refused) names no interface.
            say(std::string("error ") + (interface != nullptr ? interface->name : "destroyed") +
                " " + std::to_string(code));
            return 4;
        }
        say("the connection ended");
        return 1;
    }
    wl_display_disconnect(display);
    return exit_code;
}
