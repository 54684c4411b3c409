# Sourced by the end-to-end scripts: a temporary folder, an X server of its own on a free
# display, a configuration and runtime folder inside the temporary one, and the clean-up
# that stops whatever the script started. Before sourcing, the script sets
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
# `await_exit` and `wait_for_focus`.

work=$(mktemp -d)
started=()
cleanup() {
    for pid in "${started[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL ($fail_label): $*" >&2
    [ -s "$work/$fail_log" ] && sed "s/^/  $log_prefix: /" "$work/$fail_log" >&2
    exit 1
}

# Waits up to $2 seconds for process $1 (started here) to end; sets `code` to its exit
# code, or to "still running".
await_exit() {
    local pid=$1 limit=$2
    for _ in $(seq $((limit * 20))); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.05
    done
    if kill -0 "$pid" 2>/dev/null; then
        code="still running"
        return 0
    fi
    code=0
    wait "$pid" || code=$?
}

# Waits until window $1 has the keyboard focus, so that typed keys reach it.
wait_for_focus() {
    for _ in $(seq 200); do
        [ "$(xdotool getwindowfocus 2>/dev/null || true)" = "$1" ] && return 0
        sleep 0.05
    done
    fail "window $1 never took the keyboard focus"
}

# Waits for the X server that writes its display number to $work/$1 (its log is
# $work/$2.log); sets DISPLAY to it.
await_display() {
    for _ in $(seq 200); do
        [ -s "$work/$1" ] && break
        sleep 0.05
    done
    [ -s "$work/$1" ] || fail "$2 did not start: $(cat "$work/$2.log")"
    export DISPLAY=":$(head -n 1 "$work/$1")"
}

host_screen=${xvfb_screen:-1024x768x24}
[ -n "${nested_screens:-}" ] && host_screen=2048x1536x24
# shellcheck disable=SC2086 # the options are words
Xvfb -displayfd 1 -screen 0 "$host_screen" -nolisten tcp ${xvfb_options:-} >"$work/display" 2>"$work/Xvfb.log" &
started+=($!)
xvfb=$!
await_display display Xvfb
if [ -n "${nested_screens:-}" ]; then
    xephyr_screens=()
    for screen in $nested_screens; do
        xephyr_screens+=(-screen "$screen")
    done
    # -noreset: the server would start afresh (the pointer back in the middle) whenever
    # its last client, an xdotool command among them, disconnects.
    # shellcheck disable=SC2086 # the options are words
    Xephyr -displayfd 1 -noreset ${xephyr_options:-+xinerama} "${xephyr_screens[@]}" -nolisten tcp \
        >"$work/nested_display" 2>"$work/Xephyr.log" &
    started+=($!)
    await_display nested_display Xephyr
fi
unset WAYLAND_DISPLAY
export QT_QPA_PLATFORM=xcb
export XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run"
mkdir -p "$XDG_CONFIG_HOME/plimora" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
profile="$XDG_CONFIG_HOME/plimora/control.ini"
