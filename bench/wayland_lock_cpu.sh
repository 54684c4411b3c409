#!/usr/bin/env bash
# The processor time of the saver and of the compositor over 10 seconds, under a headless
# sway at 1920x1080 (pixman rendering), with the tile complete and the palette flowing:
# the saver locked (the layer shell's overlay with the input inhibitor, sway 1.7's lock)
# against the full-screen window (PLIMORA_WAYLAND_LOCK=none). Run by hand on an optimised
# build:  bash bench/wayland_lock_cpu.sh build/release/app/quenva build/release/tests/e2e/picture_probe
set -euo pipefail

fail_label=wayland_lock_cpu fail_log=saver.log log_prefix=saver
sway_output=1920x1080
sway_copy=$1
picture_probe=$2
# shellcheck source=tests/e2e/sway.sh
source "$(dirname "$0")/../tests/e2e/sway.sh"
quenva=$(copied "$1")
seconds=10
ticks=$(getconf CLK_TCK)

# The processor time (user and system) of process $1 so far, in clock ticks.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

# The whole tile in the first drawing ticks: 1000 steps of up to 500 pixels each, every
# 20 ms, over tiles of 480x270.
printf '[ScreenSaver.Tresk]\nSpeedGroupSize=1000\nSpeedInterval=20\nXReps=4\nYReps=4\nRandomized=0\n' >"$profile"

for lock in auto none; do
    start_saver PLIMORA_WAYLAND_LOCK=$lock PLIMORA_PRESENTER=cpu PLIMORA_PRESENT_STATS=1
    wait_covered HEADLESS-1
    sleep 2 # the tile is complete well before: only the palette flows from now on
    saver_before=$(cpu_ticks "$saver") sway_before=$(cpu_ticks "$sway_pid")
    sleep "$seconds"
    saver_after=$(cpu_ticks "$saver") sway_after=$(cpu_ticks "$sway_pid")
    kill "$saver"
    await_exit "$saver" 10 || true
    # The frames that reached the compositor each second, as the saver counted them.
    frames=$(grep '^present: ' "$work/saver.log" | tail -n 6 | head -n 5 |
        awk '{ sum += $3 } END { printf "%.0f", sum / NR }')
    awk -v l="$lock" -v s=$((saver_after - saver_before)) -v c=$((sway_after - sway_before)) \
        -v t="$ticks" -v n="$seconds" -v f="$frames" 'BEGIN {
            printf "%-6s saver %5.1f%% of a processor, sway %5.1f%% (over %d s), %d frames a second\n",
                   l == "auto" ? "lock" : "window", 100 * s / t / n, 100 * c / t / n, n, f }'
done
