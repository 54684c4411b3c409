# Sourced by the end-to-end scripts: a temporary folder, an X server of its own on a free
# display, a configuration and runtime folder inside the temporary one, and the clean-up
# that stops whatever the script started. Before sourcing, the script sets
#   fail_label  the name that starts each failure message
#   fail_log    the name of the log in the temporary folder shown after a failure
#   log_prefix  what starts each line of that log in the failure report
# and may set xvfb_screen, the screen's WIDTHxHEIGHTxDEPTH (1024x768x24), and
# xvfb_options, more options of the X server (words split at blanks).
# After sourcing: `work` (the folder), `started` (the ids that the clean-up stops),
# `profile` (where the program's profile lives), `fail` and `await_exit`.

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

# shellcheck disable=SC2086 # the options are words
Xvfb -displayfd 1 -screen 0 "${xvfb_screen:-1024x768x24}" -nolisten tcp ${xvfb_options:-} >"$work/display" 2>"$work/xvfb.log" &
started+=($!)
for _ in $(seq 200); do
    [ -s "$work/display" ] && break
    sleep 0.05
done
[ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(head -n 1 "$work/display")"
unset WAYLAND_DISPLAY
export QT_QPA_PLATFORM=xcb
export XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run"
mkdir -p "$XDG_CONFIG_HOME/plimora" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
profile="$XDG_CONFIG_HOME/plimora/control.ini"
