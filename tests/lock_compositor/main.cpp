// lock_compositor: a headless Wayland compositor for the tests of the saver's session lock.
// It offers what Qt's Wayland platform needs and ext_session_lock_manager_v1, shows
// nothing on a screen (it keeps each surface's last buffer and makes each output's picture
// on request), checks the lock client strictly, and takes its input and its outputs from
// a control channel.
//
//   lock_compositor [--socket NAME] [--output WxH[@SCALE]]... [--control PATH]
//                   [--locked-when immediately|covered] [--grace MS]
//                   [--background RRGGBB] [--lock-colour RRGGBB]
//
// It needs XDG_RUNTIME_DIR. Once it listens it prints two lines on standard output and
// keeps running until SIGTERM or SIGINT (exit code 0):
//   the WAYLAND_DISPLAY for its clients (NAME, else the first free wayland-N)
//   the control socket (PATH, else $XDG_RUNTIME_DIR/DISPLAY.control)
// The outputs (one 1024x768 without --output) are HEADLESS-1, HEADLESS-2, ... side by side.
//
// A test drives it with `lock_compositor control SOCKET COMMAND...`, which prints the
// command's answer (see control.cpp; `help` lists the commands):
//   state                  the session (unlocked, locking, locked, locked-without-client),
//                          the lock's client, one line per output with its lock surface
//                          ("lock-surface WxH buffer WxH fits commits N", or "none"), who
//                          has the keyboard and the pointer, the cursor, the windows, and
//                          one "breach NAME: WHAT" line per breach of the lock protocol
//   key KEY [tap|press|release]   a key by keysym name ("Return", "a", "A", "ctrl+alt+x")
//                          or kernel key code ("code:28"); Shift is added where the keysym
//                          needs it
//   type TEXT              types TEXT key by key
//   pointer OUTPUT X Y     moves the pointer to X,Y (logical) on OUTPUT
//   button [left|right|middle] [click|press|release]
//   scroll AMOUNT
//   add-output WxH[@SCALE] prints the new output's name; remove-output OUTPUT
//   resize-output OUTPUT WxH[@SCALE]   a new mode: the outputs after it move along, the
//                          lock surface on it is configured anew
//   finish                 sends `finished` to the lock that holds the session
//   keymap garbage|good    sends every keyboard a keymap that is no keymap, or the right one
//   repeat RATE DELAY      sends every keyboard the key repeat's rate and delay as given
//   dump OUTPUT FILE       writes what OUTPUT shows as a PPM picture
//   surfaces               one line per surface shown, output by output, bottom to top:
//                          "surface OUTPUT X,Y WxH ROLE client PID commits N" (ROLE lock,
//                          subsurface, toplevel, popup)
//   look OUTPUT            "look WxH colours N background N lock-colour N hash HEX" of
//                          what OUTPUT shows: its colours, the pixels of the background
//                          and of the lock colour, and a hash that any change of a pixel
//                          changes
// The answer ends with "ok", or "error: WHY" (exit code 1).
//
// What it checks of a lock client, each breach sent as the protocol's error (which ends
// the client) and listed in the state: a lock surface for a surface with a role or a
// buffer, a second one for an output, a commit before the first configure's ack, a commit
// without a buffer or of another size than the acknowledged configure, an ack of a serial
// never sent (or used up), unlock_and_destroy before `locked`, destroy after it; and, as a
// breach without an error, an output left without a lock surface of its size for the
// grace period (3000 ms) while locked. A lock client that goes away without unlocking
// leaves the session locked-without-client, with only the lock colour shown, until a new
// lock client takes it and unlocks.
//
// Its policy, where the protocol leaves one to the compositor: `locked` goes out at once
// (--locked-when covered: once every output shows a lock surface of its size); a lock
// asked for while another client holds the session gets `finished`; while locked the
// keyboard goes to the lock surface last clicked, else to the first one made that shows,
// and the pointer to the lock surface of its output; outputs without one show the lock
// colour (--lock-colour, 7a1f1f), and when unlocked the windows lie on the background
// (--background, 3a6e5c). Frame callbacks go out 60 times a second, to shown surfaces
// only.
//
// Kept simple where no test looks: a subsurface takes its new state at its own commit
// (synchronised ones too), a popup is placed below its anchor without adjustments, a
// window that is not full screen sits at the left top of its output, and there is no
// clipboard, touch or drag and drop (Qt runs without them).
#include "compositor.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <wayland-server.h>

namespace lockcomp {

Compositor* compositor = nullptr;

uint32_t now_ms() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint32_t>(static_cast<uint64_t>(now.tv_sec) * 1000 +
                                 static_cast<uint64_t>(now.tv_nsec) / 1000000);
}

void breach(const std::string& what, wl_resource* object, uint32_t code) {
    compositor->breaches.push_back(what);
    std::fprintf(stderr, "lock_compositor: breach %s\n", what.c_str());
    if (object != nullptr)
        wl_resource_post_error(object, code, "%s", what.c_str());
}

void frame_done() {
    std::vector<Surface*> shown;
    for (auto& output : compositor->outputs)
        for (const Placed& placed : placed_surfaces(*output))
            shown.push_back(placed.surface);
    if (compositor->seat.cursorSurface != nullptr)
        shown.push_back(compositor->seat.cursorSurface);
    const uint32_t time = now_ms();
    for (Surface* surface : shown) {
        std::vector<wl_resource*> callbacks;
        callbacks.swap(surface->frames);
        for (wl_resource* callback : callbacks) {
            wl_resource_set_user_data(callback, nullptr);
            wl_callback_send_done(callback, time);
            wl_resource_destroy(callback);
        }
    }
}

namespace {

// The refresh: 60 times a second the shown surfaces' frame callbacks, and the lock's
// coverage looked at.
constexpr int kRefreshMs = 16;

int refresh(void*) {
    frame_done();
    check_lock_coverage();
    wl_event_source_timer_update(compositor->tick, kRefreshMs);
    return 0;
}

int end_signal(int, void*) {
    wl_display_terminate(compositor->display);
    return 0;
}

void usage(std::FILE* to) {
    std::fputs("usage: lock_compositor [--socket NAME] [--output WxH[@SCALE]]... "
               "[--control PATH]\n"
               "                       [--locked-when immediately|covered] [--grace MS]\n"
               "                       [--background RRGGBB] [--lock-colour RRGGBB]\n"
               "       lock_compositor control SOCKET COMMAND...\n",
               to);
}

bool parse_colour(const char* text, uint32_t* colour) {
    char* end = nullptr;
    const unsigned long value = std::strtoul(text, &end, 16);
    if (std::strlen(text) != 6 || *end != 0)
        return false;
    *colour = static_cast<uint32_t>(value);
    return true;
}

// Reads the options; false (with the reason said) where one is wrong.
bool parse_options(int argc, char** argv, Options* options) {
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--help") {
            usage(stdout);
            std::exit(0);
        }
        if (i + 1 >= argc) {
            std::fprintf(stderr, "lock_compositor: %s without its value\n", option.c_str());
            return false;
        }
        const char* value = argv[++i];
        if (option == "--socket") {
            options->socketName = value;
        } else if (option == "--output") {
            options->outputs.push_back(value);
        } else if (option == "--control") {
            options->controlPath = value;
        } else if (option == "--locked-when") {
            if (std::strcmp(value, "immediately") == 0)
                options->lockedWhen = LockedWhen::Immediately;
            else if (std::strcmp(value, "covered") == 0)
                options->lockedWhen = LockedWhen::Covered;
            else {
                std::fprintf(stderr, "lock_compositor: --locked-when immediately or covered\n");
                return false;
            }
        } else if (option == "--grace") {
            char* end = nullptr;
            const long grace = std::strtol(value, &end, 10);
            if (*end != 0 || end == value || grace < 0 || grace > 600000) {
                std::fprintf(stderr, "lock_compositor: --grace takes 0 to 600000 ms\n");
                return false;
            }
            options->graceMs = static_cast<uint32_t>(grace);
        } else if (option == "--background" || option == "--lock-colour") {
            if (!parse_colour(value, option == "--background" ? &options->background
                                                              : &options->lockColour)) {
                std::fprintf(stderr, "lock_compositor: %s takes RRGGBB\n", option.c_str());
                return false;
            }
        } else {
            std::fprintf(stderr, "lock_compositor: unknown option %s\n", option.c_str());
            return false;
        }
    }
    if (options->outputs.empty())
        options->outputs.push_back("1024x768");
    return true;
}

} // namespace
} // namespace lockcomp

int main(int argc, char** argv) {
    using namespace lockcomp;
    if (argc >= 2 && std::strcmp(argv[1], "control") == 0) {
        if (argc < 4) {
            usage(stderr);
            return 2;
        }
        std::string line = argv[3];
        for (int i = 4; i < argc; ++i)
            line += std::string(" ") + argv[i];
        return run_control_client(argv[2], line);
    }
    Compositor state;
    compositor = &state;
    if (!parse_options(argc, argv, &state.options)) {
        usage(stderr);
        return 2;
    }
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr || *runtime == 0) {
        std::fprintf(stderr, "lock_compositor: XDG_RUNTIME_DIR is not set\n");
        return 1;
    }
    // A client that goes away mid-write must not end the compositor.
    std::signal(SIGPIPE, SIG_IGN);
    state.display = wl_display_create();
    state.loop = wl_display_get_event_loop(state.display);
    int status = 0;
    std::string error;
    const char* socket = nullptr;
    if (!state.options.socketName.empty()) {
        if (wl_display_add_socket(state.display, state.options.socketName.c_str()) == 0)
            socket = state.options.socketName.c_str();
    } else {
        socket = wl_display_add_socket_auto(state.display);
    }
    if (socket == nullptr) {
        std::fprintf(stderr, "lock_compositor: cannot open a Wayland socket\n");
        status = 1;
    } else if (!add_globals() || !add_seat()) {
        std::fprintf(stderr, "lock_compositor: cannot make the globals or the keymap\n");
        status = 1;
    }
    if (status == 0) {
        add_shell();
        add_session_lock();
        for (const std::string& geometry : state.options.outputs) {
            if (add_output(geometry, &error) == nullptr) {
                std::fprintf(stderr, "lock_compositor: %s\n", error.c_str());
                status = 2;
                break;
            }
        }
    }
    const std::string display_name = socket != nullptr ? socket : "";
    if (status == 0) {
        if (state.options.controlPath.empty())
            state.options.controlPath = std::string(runtime) + "/" + display_name + ".control";
        if (!open_control(state.options.controlPath, &error)) {
            std::fprintf(stderr, "lock_compositor: %s\n", error.c_str());
            status = 1;
        }
    }
    if (status == 0) {
        wl_event_source* term = wl_event_loop_add_signal(state.loop, SIGTERM, end_signal, nullptr);
        wl_event_source* interrupt =
            wl_event_loop_add_signal(state.loop, SIGINT, end_signal, nullptr);
        state.tick = wl_event_loop_add_timer(state.loop, refresh, nullptr);
        wl_event_source_timer_update(state.tick, kRefreshMs);
        std::printf("%s\n%s\n", display_name.c_str(), state.options.controlPath.c_str());
        std::fflush(stdout);
        wl_display_run(state.display);
        wl_event_source_remove(term);
        wl_event_source_remove(interrupt);
        wl_event_source_remove(state.tick);
        state.tick = nullptr;
    }
    close_control();
    state.ending = true;
    wl_display_destroy_clients(state.display);
    wl_display_destroy(state.display);
    state.display = nullptr;
    release_seat();
    compositor = nullptr;
    return status;
}
