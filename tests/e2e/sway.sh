# Sourced by the Wayland end-to-end scripts: a temporary folder, a headless sway of its
# own (no graphics processor, no input devices, pixman rendering) with a configuration of
# the test's own and XWayland enabled, a configuration and runtime folder for its clients,
# and the clean-up that stops whatever the script started. Before sourcing, the script sets
#   fail_label  the name that starts each failure message
#   fail_log    the name of the log in the temporary folder shown after a failure
#   log_prefix  what starts each line of that log in the failure report
# and may set
#   sway_output  the first output's WIDTHxHEIGHT (1024x768)
#   sway_copy    programs to copy into the folder, where the compositor's user can run
#                them (words split at blanks)
# sway refuses to run as root: run as root, the compositor and every client run as an
# unprivileged user (PLIMORA_TEST_USER, else "nobody"), who owns the temporary folder; the
# build tree may lie where that user cannot read (below /root), so the programs under test
# are copied into it (`sway_copy`; `copied NAME` prints a copy's path).
# After sourcing: `work`, `started`, `fail`, `await_exit`, `retry`, `wait_until`, `running`
# (common.sh), `profile`, `as_user`, `client`, `start_client`, `sway_msg`, `add_output`,
# `shot`, `picture`, `covers`, `wait_covered`, `flows`, `type_keys`, `start_pointer`,
# `pointer`, `tree`, `windows`, `focused`, `x_grabbed`, `saver_focused`, `start_saver`;
# `background` is the desktop's colour (RRGGBB), `outputs` the outputs' names, first to
# last.
# An exit code of 77 means that sway cannot start on this machine at all (the test is
# skipped).

# shellcheck source=tests/e2e/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

fail_more() {
    [ "$fail_log" != sway.log ] && [ -s "$work/sway.log" ] &&
        tail -n 15 "$work/sway.log" | sed "s/^/  sway: /"
    return 0
}

# The compositor's user: the caller itself, or when that is root an unprivileged one
# (`as_user` runs a command as that user; setpriv execs it: the same process).
# shellcheck disable=SC2086 # the programs to copy, a list of paths
run_as_unprivileged_user ${sway_copy:-}
sway_user=${test_user:-}
if [ "$(id -u)" = 0 ]; then
    # XWayland's sockets go into this shared folder, which the user could not make as X
    # servers want it (root's, open to all, sticky) where no X server has run yet. Another
    # test or an X server may be making it at this moment: -p takes a folder made meanwhile
    # as made, and the wait lets its maker open it to all (made first, opened after).
    mkdir -p -m 1777 /tmp/.X11-unix
    x11_folder_open() { [ "$(stat -c %a /tmp/.X11-unix)" = 1777 ]; }
    wait_until 5 x11_folder_open || fail "/tmp/.X11-unix is $(stat -c %A /tmp/.X11-unix), not open to all"
fi
copied() { echo "$work/bin/$(basename "$1")"; }
profile=$work/config/plimora/control.ini

# The desktop's background, which no pixel of a covered output may show.
background=3a6e5c
sway_size=${sway_output:-1024x768}
cat >"$work/sway.conf" <<EOF
output HEADLESS-1 mode ${sway_size} position 0 0
output * bg #$background solid_color
default_border pixel 2
xwayland enable
exec sh -c 'printf "%s\\n%s\\n%s\\n" "\$WAYLAND_DISPLAY" "\$SWAYSOCK" "\$DISPLAY" >"$work/ready.part" && mv "$work/ready.part" "$work/ready"'
EOF

# The environment of every client: the session's sockets, its own folders.
client_env=()
# Runs a command as the compositor's user in the session (native Wayland by default for Qt
# programs, as on a desktop; QT_QPA_PLATFORM=xcb before it for XWayland): client CMD...
client() {
    as_user env "${client_env[@]}" "$@"
}
# Starts client $2... in the background with its output in $work/$1.log; sets `client_pid`.
start_client() {
    local name=$1
    shift
    # Not through a function, so that $! is the client itself, which the clean-up stops.
    "${as_user_prefix[@]}" env "${client_env[@]}" "$@" >"$work/$name.log" 2>&1 &
    client_pid=$!
    started+=("$client_pid")
}

"${as_user_prefix[@]}" env -i PATH="$PATH" HOME="$work/home" XDG_RUNTIME_DIR="$work/run" \
    WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
    sway -c "$work/sway.conf" >"$work/sway.log" 2>&1 &
sway_pid=$!
started+=("$sway_pid")
for _ in $(seq 400); do
    [ -s "$work/ready" ] || ! kill -0 "$sway_pid" 2>/dev/null && break
    sleep 0.05
done
if [ ! -s "$work/ready" ]; then
    echo "SKIP ($fail_label): sway cannot start here:" >&2
    tail -n 15 "$work/sway.log" | sed 's/^/  sway: /' >&2
    exit 77
fi
{
    read -r wayland_display
    read -r swaysock
    read -r x_display
} <"$work/ready"
client_env=(HOME="$work/home" XDG_RUNTIME_DIR="$work/run" XDG_CONFIG_HOME="$work/config"
    WAYLAND_DISPLAY="$wayland_display" SWAYSOCK="$swaysock" DISPLAY="$x_display"
    XDG_SESSION_TYPE=wayland)

sway_msg() { client swaymsg "$@"; }
outputs=(HEADLESS-1)

# Adds an output of size $1 right of the last one (a monitor plugged in).
add_output() {
    local size=$1 before after name x=0 o
    before=$(sway_msg -t get_outputs -r | grep -o '"name": "[^"]*"' | sort)
    sway_msg create_output >/dev/null
    for _ in $(seq 100); do
        after=$(sway_msg -t get_outputs -r | grep -o '"name": "[^"]*"' | sort)
        name=$(comm -13 <(echo "$before") <(echo "$after") | sed 's/.*: "\(.*\)"/\1/')
        [ -n "$name" ] && break
        sleep 0.05
    done
    [ -n "$name" ] || fail "no output was created"
    for o in "${outputs[@]}"; do
        x=$((x + $(output_rect "$o" | awk '{ print $3 }')))
    done
    sway_msg output "$name" mode "$size" position "$x" 0 >/dev/null
    outputs+=("$name")
}

# The tree of the session's windows, as JSON.
tree() { sway_msg -t get_tree -r; }

# Prints "X Y WIDTH HEIGHT" of output $1.
output_rect() {
    sway_msg -t get_outputs -r | jq -r --arg n "$1" \
        '.[] | select(.name == $n) | "\(.rect.x) \(.rect.y) \(.rect.width) \(.rect.height)"'
}

# Prints the windows of process $1 (none: all), one a line: "ID FOCUSED FLOATING
# FULLSCREEN X Y WIDTH HEIGHT OUTPUT SHELL PID", the rectangle the window's content takes.
windows() {
    tree | jq -r --arg pid "${1:-}" '
        .nodes[] as $o | $o | .. | objects
        | select(has("pid") and (.type == "con" or .type == "floating_con"))
        | select($pid == "" or (.pid | tostring) == $pid)
        | "\(.id) \(.focused) \(.type == "floating_con") \(.fullscreen_mode) \(.rect.x + .window_rect.x) \(.rect.y + .window_rect.y) \(.window_rect.width) \(.window_rect.height) \($o.name) \(.shell) \(.pid)"'
}

# Whether a window of process $1 has the keyboard focus.
focused() { windows "$1" | awk '$2 == "true" { found = 1 } END { exit !found }'; }

# The screenshots, the pictures, the keys and the pointer, as under the other compositor.
# shellcheck source=tests/e2e/wayland_helpers.sh
source "$(dirname "${BASH_SOURCE[0]}")/wayland_helpers.sh"

# Whether the picture of output $1 (all) changes within a second and a half, looked at
# again and again meanwhile: it flows.
flows() {
    local first
    shot flow-1 "${1:-}"
    first=$(picture flow-1 | awk '{ print $4 }')
    wait_until 1.5 picture_differs "$first" "${1:-}"
}
# Whether a new picture of output $2 (all) differs from the hash $1.
picture_differs() {
    shot flow-2 "$2"
    [ "$(picture flow-2 | awk '{ print $4 }')" != "$1" ]
}

# Whether the saver holds XWayland's keyboard and pointer: another X client's grabs fail
# (`hold_grab`: the copy of the grab probe).
x_grabbed() { [ "$(client "$hold_grab" probe 2>/dev/null || true)" = "1 1" ]; }

# Whether the saver's window is shown with the keyboard focus. Natively, sway's tree has
# it full-screen and focused, or the saver's lock (overlay surfaces that take the keyboard)
# hides the whole desktop. Through XWayland (`platform` xcb) the saver's windows are the
# X server's own (override-redirect, which sway does not manage): its window is shown and
# it holds the X keyboard. Fails if the saver has ended.
saver_focused() {
    local window
    running || fail "the saver ended before it showed"
    if [ "${platform:-wayland}" = wayland ]; then
        windows "$saver" | awk '$4 == 1 && $2 == "true" { found = 1 } END { exit !found }' ||
            desktop_hidden
    else
        window=$(client xdotool search --onlyvisible --pid "$saver" 2>/dev/null | head -n 1 || true)
        [ -n "$window" ] && x_grabbed
    fi
}

# Starts `quenva /s` (the copy `quenva`) on `platform` (wayland unless the script set it),
# with more of its environment from $@ (VAR=value...), and waits up to 20 seconds until its
# window is shown with the keyboard focus, so that typed keys reach it; sets `saver`.
start_saver() {
    start_client saver env QT_QPA_PLATFORM="${platform:-wayland}" "$@" "$quenva" /s
    saver=$client_pid
    wait_until 20 saver_focused || fail "no full-screen window of the saver took the keyboard: $(windows)"
}
