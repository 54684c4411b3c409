#!/usr/bin/env bash
# The saver started by a desktop's idle watcher, as the README shows it:
#   locker_e2e.sh xautolock QUENVA SCREEN_PROBE
# xautolock with the README's command line is told to lock at once (-locknow, as after its
# idle time): the saver covers the screen with the flowing pattern, and a key ends it.
set -euo pipefail

scenario=$1
quenva=$2
probe=$3

fail_label=$scenario fail_log=xautolock.log log_prefix=xautolock
# shellcheck source=tests/e2e/xserver.sh
source "$(dirname "$0")/xserver.sh"

# The README's command, with the built program found as "quenva".
mkdir -p "$work/bin"
ln -s "$quenva" "$work/bin/quenva"
export PATH="$work/bin:$PATH"

case $scenario in
xautolock)
    xautolock -time 5 -locker "quenva /s" >"$work/xautolock.log" 2>&1 &
    started+=($!)
    # -locknow reaches the running xautolock once it has announced itself on the root.
    for _ in $(seq 100); do
        xautolock -locknow >/dev/null 2>&1 && break
        sleep 0.05
    done
    # The only program on this X server that shows a window is the saver. A busy machine
    # can keep xautolock from acting on the first request: it is asked again each second
    # (it starts no second locker while its locker runs).
    window=""
    for i in $(seq 400); do
        window=$(visible_windows --class '^quenva$' | head -n 1)
        [ -n "$window" ] && break
        [ $((i % 20)) -eq 0 ] && xautolock -locknow >/dev/null 2>&1
        sleep 0.05
    done
    [ -n "$window" ] || fail "xautolock -locknow started no saver window"
    saver=$(xdotool getwindowpid "$window")
    eval "$(xdotool getwindowgeometry --shell "$window")"
    [ "$X" = 0 ] && [ "$Y" = 0 ] && [ "$WIDTH" = 1024 ] && [ "$HEIGHT" = 768 ] ||
        fail "the window is at $X,$Y size ${WIDTH}x$HEIGHT, not the whole screen"
    wait_until 10 has_focus "$window" || true
    await_colours 100
    read -r _ _ colours _ < <("$probe")
    [ "$colours" -ge 100 ] || fail "the screen shows only $colours colours"
    xdotool key Escape
    ended() { ! running; } # xautolock's child, not this script's
    wait_until 10 ended || true
    ! running || fail "the saver did not end on a key"
    echo "xautolock started the saver: 1024x768 with $colours colours, ended by a key"
    ;;
*)
    fail "unknown scenario"
    ;;
esac
