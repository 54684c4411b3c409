#!/usr/bin/env bash
# End to end, the configuration dialog on its own X server with real X input:
#   configure_e2e.sh QUENVA
# `quenva /c` opens the dialog titled "Plimora"; Alt+H, "12", Alt+V, "5" and Enter write
# the two tile counts to the profile, and the program ends with exit code 1. The X
# server picks a free display itself; the profile lives in a temporary folder; whatever
# this starts is stopped when it ends, and every wait is bounded.
set -euo pipefail

quenva=$1

fail_label=configure fail_log=quenva.log log_prefix=quenva
# shellcheck source=tests/e2e/xserver.sh
source "$(dirname "$0")/xserver.sh"

"$quenva" /c >"$work/quenva.log" 2>&1 &
pid=$!
started+=("$pid")

window=$(wait_for_title Plimora "" "$pid")

# There is no window manager: give the dialog the keyboard focus directly.
xdotool windowfocus --sync "$window"
wait_for_focus "$window"
xdotool key --delay 50 alt+h
xdotool type --delay 50 12
xdotool key --delay 50 alt+v
xdotool type --delay 50 5
xdotool key --delay 50 Return

await_exit "$pid" 10
[ "$code" = 1 ] || fail "exit code $code, not 1"
[ -f "$profile" ] || fail "no profile was written"
grep -qx 'XReps=12' "$profile" || fail "XReps=12 not in the profile: $(cat "$profile")"
grep -qx 'YReps=5' "$profile" || fail "YReps=5 not in the profile: $(cat "$profile")"
echo "configure: the dialog wrote XReps=12 and YReps=5 and ended with 1"
