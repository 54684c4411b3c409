# Sourced by the end-to-end scripts: a temporary folder, an X server of its own on a
# display of its own, a configuration and runtime folder inside the temporary one, and
# the clean-up that stops whatever the script started. Before sourcing, the script sets
#   fail_label  the name that starts each failure message
#   fail_log    the name of the log in the temporary folder shown after a failure
#   log_prefix  what starts each line of that log in the failure report
# and may set
#   nested_screens  the screens of an Xephyr server with Xinerama, run inside the Xvfb
#                   one, e.g. "1024x768+0+0 800x600+1024+0": one desktop over several
#                   monitors side by side (Xvfb's own screens would all lie at 0,0)
#   xvfb_screen     the Xvfb screen's WIDTHxHEIGHTxDEPTH (1024x768x24)
#   xvfb_options    more options of the Xvfb server (words split at blanks)
#   xephyr_options  the options of the nested Xephyr server (+xinerama), e.g. "-resizeable"
# After sourcing: `work` (the folder), `started` (the ids that the clean-up stops), `xvfb`
# (the Xvfb server's id), `profile` (where the program's profile lives), `fail`,
# `await_exit`, `retry` (common.sh), `wait_for_focus` and `start_window_manager`.

# shellcheck source=tests/e2e/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

# Waits until window $1 has the keyboard focus, so that typed keys reach it.
wait_for_focus() {
    for _ in $(seq 200); do
        [ "$(xdotool getwindowfocus 2>/dev/null || true)" = "$1" ] && return 0
        sleep 0.05
    done
    fail "window $1 never took the keyboard focus"
}

# Starts an X server on a display of its own and sets DISPLAY to it; sets `server` to its
# id: start_x_server NAME COMMAND ARGS... (the server's log is $work/NAME.log).
# Servers that each pick the first free display at the same moment (-displayfd alone) can
# take each other's listening socket, so the tests choose the number themselves, from
# x_display_first to x_display_last, starting at a random one: a number is tried only
# while this script holds its lock file (kept open until the script ends, so that no
# other test takes it meanwhile) and no server's own lock file names it; a server that
# cannot take it all the same (one that picked it by itself) is tried on the next one.
# (From 900 on, the command-line tests look for displays where no server listens.)
x_display_first=200
x_display_last=899
start_x_server() {
    local name=$1
    shift
    local span=$((x_display_last - x_display_first + 1))
    local offset=$((RANDOM % span)) tries=0 number lock fd
    while [ "$tries" -lt 40 ]; do
        number=$((x_display_first + (offset + tries * 7) % span))
        tries=$((tries + 1))
        [ -e "/tmp/.X$number-lock" ] && continue
        lock="/tmp/plimora-x-display-$number.lock"
        # (A bare exec with 2>/dev/null would silence standard error for the whole script.)
        { exec {fd}>>"$lock"; } 2>/dev/null || continue
        if ! flock -n "$fd"; then
            exec {fd}>&-
            continue
        fi
        [ -e "/tmp/.X$number-lock" ] && continue # the lock stays held: a display in use
        : >"$work/$name.display"
        "$@" ":$number" -displayfd 1 >"$work/$name.display" 2>"$work/$name.log" &
        server=$!
        started+=("$server")
        for _ in $(seq 200); do
            [ -s "$work/$name.display" ] && break
            kill -0 "$server" 2>/dev/null || break
            sleep 0.05
        done
        if [ -s "$work/$name.display" ]; then
            export DISPLAY=":$number"
            return 0
        fi
        kill "$server" 2>/dev/null || true
        wait "$server" 2>/dev/null || true
    done
    fail "$name did not start: $(cat "$work/$name.log" 2>/dev/null)"
}

host_screen=${xvfb_screen:-1024x768x24}
[ -n "${nested_screens:-}" ] && host_screen=2048x1536x24
# -noreset: a desktop's X server keeps its session's clients and does not start afresh
# between two programs; a bare one does whenever its last client disconnects (a saver
# ending, an xdotool command), and the next saver would meet a server in its reset.
# shellcheck disable=SC2086 # the options are words
start_x_server Xvfb Xvfb -noreset -screen 0 "$host_screen" -nolisten tcp ${xvfb_options:-}
xvfb=$server
if [ -n "${nested_screens:-}" ]; then
    xephyr_screens=()
    for screen in $nested_screens; do
        xephyr_screens+=(-screen "$screen")
    done
    # -noreset: the server would start afresh (the pointer back in the middle) whenever
    # its last client, an xdotool command among them, disconnects.
    # shellcheck disable=SC2086 # the options are words
    start_x_server Xephyr Xephyr -noreset ${xephyr_options:-+xinerama} "${xephyr_screens[@]}" -nolisten tcp
fi
unset WAYLAND_DISPLAY
export QT_QPA_PLATFORM=xcb
export XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run"
mkdir -p "$XDG_CONFIG_HOME/plimora" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
profile="$XDG_CONFIG_HOME/plimora/control.ini"

# Starts openbox, a real window manager that places, frames and stacks the windows itself
# as on a user's desktop, and waits until it manages the screen.
start_window_manager() {
    openbox >"$work/openbox.log" 2>&1 &
    started+=($!)
    for _ in $(seq 200); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
        sleep 0.05
    done
    xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id' ||
        fail "the window manager did not start: $(cat "$work/openbox.log")"
}

# The lines of PLIMORA_PRESENT_STATS in log $1 from line $2 on, each checked to read
# "present: cpu, N frames, B bytes" with every frame the whole $3 x $4 window of 4-byte
# pixels; prints each N, or "bad: " and the line.
present_counts() {
    tail -n +"$2" "$1" | awk -v frame=$(($3 * $4 * 4)) '/^present: / {
        ok = $0 ~ /^present: cpu, [0-9]+ frames, [0-9]+ bytes$/ && $5 == $3 * frame
        print ok ? $3 : "bad: " $0 }'
}

# Whether the screen (the rectangle $1...: X Y WIDTH HEIGHT) flows: screen probe `probe`
# sees it change within a second and a half, looked at every 0.3 s (a loaded machine may
# hold the X server back for one look).
screen_flows() {
    local first next
    read -r _ _ _ first < <("$probe" "$@")
    for _ in 1 2 3 4 5; do
        sleep 0.3
        read -r _ _ _ next < <("$probe" "$@")
        [ "$first" != "$next" ] && return 0
    done
    return 1
}

# Waits up to 10 seconds until log $1 holds $5 lines of present counts from line $2 on
# (frames of $3 x $4).
await_present_counts() {
    for _ in $(seq 100); do
        [ "$(present_counts "$1" "$2" "$3" "$4" | wc -l)" -ge "$5" ] && return 0
        sleep 0.1
    done
    fail "fewer than $5 lines of present counts"
}

# Waits up to 10 seconds until log $1 holds $3 lines of present counts from presenter $2.
await_present_lines() {
    for _ in $(seq 100); do
        [ "$(grep -c "^present: $2, " "$1")" -ge "$3" ] && return 0
        sleep 0.1
    done
    fail "fewer than $3 lines of present counts from the $2 presenter"
}
