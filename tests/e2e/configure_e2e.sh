#!/usr/bin/env bash
# End to end, the configuration dialog on its own X server with real X input:
#   configure_e2e.sh QUENVA
# `quenva /c` opens the dialog titled "Plimora"; Alt+H, "12", Alt+V, "5" and Enter write
# the two tile counts to the profile, and the program ends with exit code 1. The X
# server picks a free display itself; the profile lives in a temporary folder; whatever
# this starts is stopped when it ends, and every wait is bounded.
set -euo pipefail

quenva=$1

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
    echo "FAIL (configure): $*" >&2
    [ -f "$work/quenva.log" ] && sed 's/^/  quenva: /' "$work/quenva.log" >&2
    exit 1
}

Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp >"$work/display" 2>"$work/xvfb.log" &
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

"$quenva" /c >"$work/quenva.log" 2>&1 &
pid=$!
started+=("$pid")

window=""
for _ in $(seq 200); do
    window=$(xdotool search --onlyvisible --name '^Plimora$' 2>/dev/null | head -n 1 || true)
    [ -n "$window" ] && break
    kill -0 "$pid" 2>/dev/null || fail "quenva ended before its dialog showed"
    sleep 0.05
done
[ -n "$window" ] || fail "no window titled Plimora appeared"

# There is no window manager: give the dialog the keyboard focus directly.
xdotool windowfocus --sync "$window"
sleep 0.3
xdotool key --delay 50 alt+h
xdotool type --delay 50 12
xdotool key --delay 50 alt+v
xdotool type --delay 50 5
xdotool key --delay 50 Return

code="still running"
for _ in $(seq 200); do
    if ! kill -0 "$pid" 2>/dev/null; then
        code=0
        wait "$pid" || code=$?
        break
    fi
    sleep 0.05
done
[ "$code" = 1 ] || fail "exit code $code, not 1"
[ -f "$profile" ] || fail "no profile was written"
grep -qx 'XReps=12' "$profile" || fail "XReps=12 not in the profile: $(cat "$profile")"
grep -qx 'YReps=5' "$profile" || fail "YReps=5 not in the profile: $(cat "$profile")"
echo "configure: the dialog wrote XReps=12 and YReps=5 and ended with 1"
