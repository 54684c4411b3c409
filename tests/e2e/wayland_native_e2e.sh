#!/usr/bin/env bash
# The saver's presenters as a native Wayland client, under a headless sway of its own
# (sway.sh): wayland_native_e2e.sh SCENARIO QUENVA PICTURE_PROBE [LEAST_FRAMES]
#   gpu_two_outputs      PLIMORA_PRESENTER=gpu (Mesa's software renderer here): each of
#                        two outputs is covered through Qt's OpenGL and flows
#   one_frame_a_refresh  the processor's frames go to the surface once per refresh at
#                        most, each sent once: the bytes a second are the frames times one
#                        frame's size; and every frame drawn gets there: at least
#                        LEAST_FRAMES (1) a second
set -euo pipefail

scenario=$1
fail_label=$scenario fail_log=saver.log log_prefix=saver
sway_copy=$2
picture_probe=$3
least_frames=${4:-1}
# shellcheck source=tests/e2e/sway.sh
source "$(dirname "$0")/sway.sh"
quenva=$(copied "$2")

# Ends the saver with a key, exit code 0.
end_with_key() {
    type_keys "" -k Escape
    await_exit "$saver" 10
    [ "$code" = 0 ] || fail "exit code $code after a key"
}

# The present lines said so far: "present: KIND, N frames, B bytes".
present_lines() { grep '^present: ' "$work/saver.log" || true; }
# Whether at least $1 present lines were said.
said_lines() { [ "$(present_lines | wc -l)" -ge "$1" ]; }

case $scenario in
gpu_two_outputs)
    add_output 800x600
    # Qt's OpenGL draws the full-screen window of a compositor that offers no lock.
    start_saver PLIMORA_PRESENT_STATS=1 PLIMORA_PRESENTER=gpu PLIMORA_WAYLAND_LOCK=none
    wait_covered HEADLESS-1
    wait_covered "${outputs[1]}"
    flows HEADLESS-1 || fail "the picture on the first output does not flow"
    flows "${outputs[1]}" || fail "the picture on the second output does not flow"
    retry 100 grep -q '^present: gpu, [1-9]' "$work/saver.log" ||
        fail "no frame of the graphics processor: $(present_lines | tail -n 3)"
    end_with_key
    echo "gpu: covered 1024x768 and 800x600, both flowing; a key ended it"
    ;;
one_frame_a_refresh)
    start_saver PLIMORA_PRESENT_STATS=1 PLIMORA_PRESENTER=cpu
    wait_covered HEADLESS-1
    # Three whole seconds of the show, after the first (which starts mid-second).
    retry 200 said_lines 4 ||
        fail "fewer than four present lines: $(present_lines)"
    frame_bytes=$((1024 * 768 * 4)) all_frames=0
    while read -r kind frames bytes; do
        [ "$kind" = cpu ] || fail "the presenter is $kind, not cpu"
        # The headless output refreshes 60 times a second; the saver draws 50 frames.
        [ "$frames" -le 61 ] || fail "$frames frames in a second, more than the refreshes"
        [ "$bytes" = $((frames * frame_bytes)) ] ||
            fail "$bytes bytes for $frames frames of $frame_bytes bytes"
        all_frames=$((all_frames + frames))
    done < <(present_lines | sed -n '2,4p' | sed 's/^present: \([a-z]*\), \([0-9]*\) frames, \([0-9]*\) bytes$/\1 \2 \3/')
    # Over the three seconds together, so that one second of a loaded machine, whose
    # timer ticks coalesce, does not count as frames lost by the presenter.
    [ "$all_frames" -ge $((3 * least_frames)) ] ||
        fail "$all_frames frames in three seconds, fewer than $((3 * least_frames)): frames drawn were lost"
    end_with_key
    echo "cpu: $(present_lines | sed -n 2p)"
    ;;
*)
    fail "no such scenario: $scenario"
    ;;
esac
