#!/usr/bin/env bash
# Module mode when its window or its X server lets it down:
#   module_vanishing_e2e.sh SCENARIO QUENVA HOST_WINDOW
# Scenarios:
#   window_gone     the window of host_window destroyed (its program ends) 0 to 50 ms
#                   after `quenva -window-id` starts, run after run, with the default
#                   presenter and with PLIMORA_PRESENTER=gpu: every run ends by itself,
#                   never by a signal; with 0 (the window went, at most one line that
#                   says so), or, where the window was gone before the module first
#                   looked at it, with 1 and the one line of a window that is not there
#   stopped_server  SIGTERM while the X server does not answer (stopped): the module ends
#                   within a second, with 0
set -euo pipefail

scenario=$1
quenva=$2
host_window=$3

fail_label=module_$scenario fail_log=quenva.log log_prefix=quenva
# shellcheck source=tests/e2e/xserver.sh
source "$(dirname "$0")/xserver.sh"

# Starts host_window W H as a co-process; sets `host` (its window id).
open_host() {
    coproc HOST { "$host_window" "$1" "$2"; }
    started+=("$HOST_PID")
    read -r -t 10 host <&"${HOST[0]}" || fail "host_window did not start"
}

start_module() {
    "$quenva" "$@" >"$work/quenva.log" 2>&1 &
    module=$!
    started+=("$module")
}

case $scenario in
window_gone)
    runs=0 went=0 absent=0
    for presenter in auto gpu; do
        for delay in $(seq 0 2 50); do
            open_host 320 240
            PLIMORA_PRESENTER=$presenter start_module -window-id "$host"
            sleep "$(printf '0.%03d' "$delay")"
            kill "$HOST_PID"
            wait "$HOST_PID" 2>/dev/null || true
            await_exit "$module" 10
            lines=$(wc -l <"$work/quenva.log")
            where="$presenter presenter, window gone after $delay ms"
            case $code in
            0)
                [ "$lines" -le 1 ] && { [ "$lines" = 0 ] ||
                    grep -q "^quenva: the window 0x[0-9a-f]* went away" "$work/quenva.log"; } ||
                    fail "$where: code 0 with $(cat "$work/quenva.log")"
                went=$((went + 1))
                ;;
            1)
                [ "$lines" = 1 ] && grep -q '^quenva: there is no window' "$work/quenva.log" ||
                    fail "$where: code 1 with $(cat "$work/quenva.log")"
                absent=$((absent + 1))
                ;;
            *)
                fail "$where: $code"
                ;;
            esac
            runs=$((runs + 1))
        done
    done
    echo "$runs runs: $went ended as their window went, $absent found no window"
    ;;
stopped_server)
    open_host 320 240
    start_module -window-id "$host"
    # Drawing: its frames reach the window.
    colours=0
    for _ in $(seq 100); do
        echo "probe 0 0 320 240" >&"${HOST[1]}"
        read -r -t 10 colours _ <&"${HOST[0]}" || fail "host_window did not answer"
        [ "$colours" -ge 100 ] && break
        sleep 0.1
    done
    [ "$colours" -ge 100 ] || fail "the window shows only $colours colours"
    kill -s STOP "$xvfb"
    sleep 0.3 # a few refreshes that the server does not take
    begin=$(date +%s%N)
    kill -s TERM "$module"
    await_exit "$module" 3
    took=$((($(date +%s%N) - begin) / 1000000))
    kill -s CONT "$xvfb"
    [ "$code" = 0 ] || fail "SIGTERM with the X server stopped: $code"
    [ "$took" -le 1000 ] || fail "SIGTERM with the X server stopped: ended after $took ms"
    echo "SIGTERM with the X server stopped ended it in $took ms with code 0"
    ;;
*)
    fail "no scenario $scenario"
    ;;
esac
