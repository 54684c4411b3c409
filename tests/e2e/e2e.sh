#!/usr/bin/env bash
# One end-to-end scenario of the saver on its own X server, with real X input:
#   e2e.sh SCENARIO QUENVA SCREEN_PROBE PROTECT_PROFILE HOLD_GRAB
# The X server runs on a display of its own (xserver.sh); the profile and the saver's lock
# live in a temporary folder; everything started here is stopped when the script ends.
set -euo pipefail

scenario=$1
quenva=$2
probe=$3
protect=$4
hold_grab=$5

fail_label=$scenario fail_log=saver.log log_prefix=saver
# The two_screens scenarios run on one desktop of two monitors side by side: the primary
# one of 1024x768, and one of 800x600 right of it.
case $scenario in
two_screens*) nested_screens="1024x768+0+0 800x600+1024+0" ;;
esac
# shellcheck source=tests/e2e/xserver.sh
source "$(dirname "$0")/xserver.sh"

# The window_manager scenario runs under a real window manager, which places and stacks
# the windows itself, as on a user's desktop.
if [ "$scenario" = two_screens_window_manager ]; then
    start_window_manager
fi

saver=""
start_saver() {
    "$quenva" /s >"$work/saver.log" 2>&1 &
    saver=$!
    started+=("$saver")
    for _ in $(seq 400); do
        window=$(xdotool search --onlyvisible --pid "$saver" 2>/dev/null | head -n 1 || true)
        if [ -n "$window" ]; then
            # Keys typed before the window has the keyboard would reach nothing, which a
            # loaded machine makes likely within the first few hundred milliseconds.
            wait_for_focus "$window"
            return 0
        fi
        kill -0 "$saver" 2>/dev/null || fail "the saver ended before it showed: $(cat "$work/saver.log")"
        sleep 0.05
    done
    fail "no saver window appeared"
}

running() { kill -0 "$saver" 2>/dev/null; }

# Waits for a visible top-level window titled exactly $1 other than $2; prints it.
wait_for_title() {
    local title=$1 other=${2:-none} found
    for _ in $(seq 200); do
        for found in $(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null || true); do
            if [ "$found" != "$other" ]; then
                echo "$found"
                return 0
            fi
        done
        sleep 0.05
    done
    fail "no window titled $title appeared"
}

# The saver window covers the desktop of the two_screens scenarios, and each monitor
# shows the pattern; sets `first` and `second` to their numbers of colours.
check_covers_both_monitors() {
    sleep 0.5
    eval "$(xdotool getwindowgeometry --shell "$window")"
    [ "$X" = 0 ] && [ "$Y" = 0 ] && [ "$WIDTH" = 1824 ] && [ "$HEIGHT" = 768 ] ||
        fail "the window is at $X,$Y size ${WIDTH}x$HEIGHT, not the whole desktop"
    sleep 2
    read -r _ _ first _ < <("$probe" 0 0 1024 768)
    read -r _ _ second _ < <("$probe" 1024 0 800 600)
    [ "$first" -ge 100 ] || fail "the primary monitor shows only $first colours"
    [ "$second" -ge 100 ] || fail "the second monitor shows only $second colours"
}

# Window $1 is centred on the primary screen (1024x768 at 0,0), within 3 pixels across
# and from 3 above to $2 below; leaves its geometry in X, Y, WIDTH and HEIGHT.
check_centred_on_primary() {
    eval "$(xdotool getwindowgeometry --shell "$1")"
    local centre_x=$((X + WIDTH / 2)) centre_y=$((Y + HEIGHT / 2))
    [ $((centre_x - 512)) -ge -3 ] && [ $((centre_x - 512)) -le 3 ] &&
        [ $((centre_y - 384)) -ge -3 ] && [ $((centre_y - 384)) -le "$2" ] ||
        fail "the prompt is centred at $centre_x,$centre_y, not on the primary screen"
}

case $scenario in
present_stats)
    # Once a second one line of what went to the display: while the pattern flows, a frame
    # a drawing tick; while the prompt stands over it and nothing changes, none. The prompt
    # shows over the saver's frames.
    "$protect" "$profile" secret || fail "cannot write the profile"
    PLIMORA_PRESENT_STATS=1 start_saver
    await_present_counts "$work/saver.log" 1 1024 768 3
    counts=$(present_counts "$work/saver.log" 1 1024 768 | head -n 3)
    echo "flowing: $(echo $counts)"
    echo "$counts" | grep -q bad && fail "present lines: $counts"
    for n in $counts; do
        [ "$n" -ge 5 ] && [ "$n" -le 70 ] || fail "$n frames in a second while flowing"
    done
    xdotool key a
    prompt=$(wait_for_title Tresk)
    wait_for_focus "$prompt"
    sleep 1.2 # the second in which the prompt came
    from=$(($(wc -l <"$work/saver.log") + 1))
    await_present_counts "$work/saver.log" "$from" 1024 768 2
    counts=$(present_counts "$work/saver.log" "$from" 1024 768 | head -n 2)
    echo "under the prompt: $(echo $counts)"
    for n in $counts; do
        [ "$n" -le 2 ] || fail "$n frames in a second with nothing changed"
    done
    # A strip of the prompt's plain face below its buttons: one or two colours, where the
    # pattern would show many.
    eval "$(xdotool getwindowgeometry --shell "$prompt")"
    read -r _ _ colours _ < <("$probe" "$((X + 8))" "$((Y + HEIGHT - 14))" 60 8)
    [ "$colours" -le 2 ] || fail "the prompt's face shows $colours colours"
    xdotool type --delay 20 secret
    xdotool key Return
    await_exit "$saver" 10
    [ "$code" = 0 ] || fail "after the right password: $code"
    echo "counts a second while flowing and under the prompt; the prompt showed over the saver"
    ;;
gpu_presenter)
    # PLIMORA_PRESENTER=gpu: the graphics processor (Mesa's renderer, through EGL on the
    # window) presents. The notice of a display without a palette stands still: its screen
    # is the processor's pixel for pixel. The pattern shows and flows, and once the tile
    # is complete each frame sends the colours alone, 1024 bytes.
    screen_of() { # the hash of the whole screen, the saver run with the given presenter
        PLIMORA_PALETTE_SIZE=0 PLIMORA_PRESENTER=$1 PLIMORA_PRESENT_STATS=1 start_saver
        await_present_lines "$1" 2
        read -r _ _ _ hash < <("$probe")
        xdotool key Escape
        await_exit "$saver" 10
        echo "$hash"
    }
    await_present_lines() { # $2 lines from presenter $1 in the saver's log
        for _ in $(seq 100); do
            [ "$(grep -c "^present: $1, " "$work/saver.log")" -ge "$2" ] && return 0
            sleep 0.1
        done
        fail "fewer than $2 lines of present counts from the $1 presenter"
    }
    cpu=$(screen_of cpu)
    gpu=$(screen_of gpu)
    [ "$gpu" = "$cpu" ] || fail "the notice's screen differs: gpu $gpu, cpu $cpu"
    PLIMORA_PRESENTER=gpu PLIMORA_PRESENT_STATS=1 start_saver
    # 1024x768 with the default settings completes its tile in under 4 seconds.
    await_present_lines gpu 7
    read -r _ _ colours hash1 < <("$probe")
    sleep 0.3
    read -r _ _ _ hash2 < <("$probe")
    [ "$colours" -ge 100 ] || fail "the screen shows only $colours colours"
    [ "$hash1" != "$hash2" ] || fail "the pattern does not flow"
    last=$(grep "^present: gpu, " "$work/saver.log" | sed -n 7p)
    read -r frames bytes < <(echo "$last" | sed 's/present: gpu, \([0-9]*\) frames, \([0-9]*\) bytes/\1 \2/')
    [ "$frames" -ge 5 ] && [ "$bytes" = $((frames * 1024)) ] ||
        fail "with the tile complete: $last (the colours alone are 1024 bytes a frame)"
    xdotool key Escape
    await_exit "$saver" 10
    [ "$code" = 0 ] || fail "the saver ended with $code"
    echo "gpu: the notice's screen equals the cpu's ($gpu); flowing with $colours colours; $last"
    ;;
no_frame_memory)
    # No shared-memory segment or image of a quarter of the screen or more: the saver's
    # own frames cannot be made, and it shows the pattern through the backing store.
    # (Preloaded into the saver only: in a sanitizer build the library needs its run-time.)
    printf '#!/bin/sh\nLD_PRELOAD=%s NO_FRAME_MEMORY_ABOVE=%s exec %s "$@"\n' \
        "$no_frame_memory" $((512 * 384 * 4)) "$quenva" >"$work/quenva"
    chmod +x "$work/quenva"
    quenva=$work/quenva
    start_saver
    sleep 2
    read -r _ _ colours hash1 < <("$probe")
    [ "$colours" -ge 100 ] || fail "the screen shows only $colours colours"
    sleep 0.3
    read -r _ _ _ hash2 < <("$probe")
    [ "$hash1" != "$hash2" ] || fail "the picture does not flow"
    xdotool key Escape
    await_exit "$saver" 10
    [ "$code" = 0 ] || fail "exit code $code after a key"
    echo "without memory for its own frames, the saver showed $colours colours, flowing"
    ;;
covers_screen)
    xdotool mousemove 10 10
    start_saver
    sleep 0.5
    eval "$(xdotool getwindowgeometry --shell "$window")"
    [ "$X" = 0 ] && [ "$Y" = 0 ] && [ "$WIDTH" = 1024 ] && [ "$HEIGHT" = 768 ] ||
        fail "the window is at $X,$Y size ${WIDTH}x$HEIGHT, not the whole screen"
    sleep 2
    read -r w h colours hash1 < <("$probe")
    [ "$w" = 1024 ] && [ "$h" = 768 ] || fail "screen probe saw ${w}x$h"
    [ "$colours" -ge 100 ] || fail "the screen shows only $colours colours"
    sleep 0.3
    read -r _ _ _ hash2 < <("$probe")
    [ "$hash1" != "$hash2" ] || fail "the picture does not flow"
    running || fail "the saver ended by itself"
    ! grep -q '^present:' "$work/saver.log" || fail "present counts without PLIMORA_PRESENT_STATS"
    xdotool key Escape
    await_exit "$saver" 10
    [ "$code" = 0 ] || fail "exit code $code after a key"
    echo "covered 1024x768 with $colours colours"
    ;;
mouse_threshold)
    xdotool mousemove 500 400
    start_saver
    sleep 0.5
    xdotool mousemove 501 400 # the first movement: the reference
    sleep 0.5
    xdotool mousemove 503 401 # three pixels from it
    sleep 1
    running || fail "a movement of 3 pixels ended the saver"
    xdotool mousemove 505 400 # four pixels from it
    await_exit "$saver" 10
    [ "$code" = 0 ] || fail "after a movement of 4 pixels: $code"
    echo "3 pixels kept the saver, 4 ended it"
    ;;
space_keeps)
    start_saver
    sleep 0.3
    for _ in 1 2 3 4 5; do
        xdotool key space
        sleep 0.1
    done
    xdotool keydown space
    sleep 0.8 # long enough for the key to repeat
    xdotool keyup space
    sleep 1
    running || fail "the space bar ended the saver"
    xdotool click 1
    await_exit "$saver" 10
    [ "$code" = 0 ] || fail "exit code $code after a click"
    echo "the space bar kept the saver"
    ;;
password_prompt)
    "$protect" "$profile" secret || fail "cannot write the profile"
    start_saver
    sleep 0.3
    xdotool key a
    prompt=$(wait_for_title Tresk)
    check_centred_on_primary "$prompt" 3
    wait_for_focus "$prompt"
    xdotool type --delay 20 wrong
    xdotool key Return
    notice=$(wait_for_title Tresk "$prompt")
    wait_for_focus "$notice"
    xdotool key Return
    sleep 1
    running || fail "a wrong password ended the saver"
    xdotool key b
    prompt=$(wait_for_title Tresk)
    wait_for_focus "$prompt"
    xdotool type --delay 20 SeCrEt
    xdotool key Return
    await_exit "$saver" 10
    [ "$code" = 0 ] || fail "after the right password: $code"
    echo "the prompt and the notice appeared; the right password ended the saver"
    ;;
prompt_time_out)
    # Another program's window bears the prompt's title; the time-out must leave it be.
    "$protect" "$profile" secret || fail "cannot write the profile"
    xmessage -title Tresk -geometry 200x80+0+0 "not the prompt" &
    other=$!
    started+=("$other")
    wait_for_title Tresk >/dev/null
    others=$(xdotool search --onlyvisible --name '^Tresk$' | head -n 1)
    start_saver
    sleep 0.3
    xdotool key a
    prompt=$(wait_for_title Tresk "$others")
    sleep 16 # the prompt's time-out is 15 seconds
    [ -z "$(xdotool search --onlyvisible --name '^Tresk$' 2>/dev/null | grep -vx "$others" || true)" ] ||
        fail "the prompt is still shown after its time-out"
    kill -0 "$other" 2>/dev/null || fail "the time-out closed another program's window"
    running || fail "the time-out ended the saver"
    xdotool key b
    prompt=$(wait_for_title Tresk "$others")
    wait_for_focus "$prompt"
    xdotool type --delay 20 secret
    xdotool key Return
    await_exit "$saver" 10
    [ "$code" = 0 ] || fail "after the right password: $code"
    echo "the time-out closed the prompt and left the other program's Tresk window"
    ;;
second_copy)
    start_saver
    begin=$(date +%s%N)
    code=0
    timeout 20 "$quenva" /s || code=$?
    took=$((($(date +%s%N) - begin) / 1000000))
    [ "$code" = 0 ] || fail "the second copy ended with $code"
    [ "$took" -lt 5000 ] || fail "the second copy took $took ms to end"
    running || fail "the first copy ended"
    xdotool key x
    await_exit "$saver" 10
    [ "$code" = 0 ] || fail "the first copy ended with $code"
    echo "the second copy ended at once (${took} ms)"
    ;;
second_display)
    # The saver's lock is per display: a saver on a second X server of the same user is
    # not another copy, and runs beside the first until its own input ends it.
    start_saver
    first_display=$DISPLAY first_saver=$saver
    start_x_server Xvfb-second Xvfb -screen 0 800x600x24 -nolisten tcp
    start_saver
    sleep 0.5
    eval "$(xdotool getwindowgeometry --shell "$window")"
    [ "$WIDTH" = 800 ] && [ "$HEIGHT" = 600 ] ||
        fail "the second saver's window is ${WIDTH}x$HEIGHT, not its screen's 800x600"
    kill -0 "$first_saver" 2>/dev/null || fail "the first saver ended"
    running || fail "the second saver ended by itself"
    xdotool key x
    await_exit "$saver" 10
    [ "$code" = 0 ] || fail "the second saver ended with $code"
    DISPLAY=$first_display
    saver=$first_saver
    running || fail "the first saver ended with the second"
    xdotool key x
    await_exit "$saver" 10
    [ "$code" = 0 ] || fail "the first saver ended with $code"
    echo "two savers ran side by side on two displays"
    ;;
grab_retried)
    # Another program holds the keyboard and the pointer when the saver comes on the
    # screen; once it lets them go, the saver takes them.
    coproc HOLDER { "$hold_grab"; }
    started+=("$HOLDER_PID")
    read -r -t 10 answer <&"${HOLDER[0]}" || fail "the grab holder did not start"
    [ "$answer" = grabbed ] || fail "the grab holder said $answer"
    start_saver
    sleep 0.5
    echo release >&"${HOLDER[1]}"
    read -r -t 10 answer <&"${HOLDER[0]}" || fail "the grab holder did not release"
    sleep 0.5
    echo try >&"${HOLDER[1]}"
    read -r -t 10 keyboard pointer <&"${HOLDER[0]}" || fail "the grab holder did not try"
    [ "$keyboard" = 1 ] && [ "$pointer" = 1 ] ||
        fail "after the other program let go, the saver holds no grab ($keyboard $pointer)"
    running || fail "the saver ended"
    xdotool key x
    await_exit "$saver" 10
    [ "$code" = 0 ] || fail "exit code $code after a key"
    echo "the saver took the keyboard and pointer once the other program let them go"
    ;;
two_screens)
    xdotool mousemove 1300 300
    start_saver
    check_covers_both_monitors
    running || fail "the saver ended by itself"
    # The input watch on the second monitor: 3 pixels from the reference keep the saver,
    # 4 end it.
    xdotool mousemove 1301 300
    sleep 0.5
    xdotool mousemove 1303 301
    sleep 1
    running || fail "a movement of 3 pixels ended the saver"
    xdotool mousemove 1305 300
    await_exit "$saver" 10
    [ "$code" = 0 ] || fail "after a movement of 4 pixels: $code"
    echo "covered 1824x768: $first colours on the primary monitor, $second on the second"
    ;;
two_screens_prompt)
    "$protect" "$profile" secret || fail "cannot write the profile"
    # A click at the primary monitor's right edge, which is no edge of the desktop: the
    # cursor is nudged up and to the right, onto the second monitor.
    xdotool mousemove 1023 300
    start_saver
    sleep 0.3
    xdotool click 1
    prompt=$(wait_for_title Tresk)
    eval "$(xdotool getmouselocation --shell)"
    [ "$X" = 1024 ] && [ "$Y" = 299 ] || fail "the click's nudge put the cursor at $X,$Y"
    check_centred_on_primary "$prompt" 3
    wait_for_focus "$prompt"
    xdotool type --delay 20 secret
    xdotool key Return
    await_exit "$saver" 10
    [ "$code" = 0 ] || fail "after the right password: $code"
    echo "the prompt appeared on the primary monitor; the right password ended the saver"
    ;;
two_screens_window_manager)
    # Under a window manager the saver still covers both monitors, and the prompt comes
    # above it, on the primary monitor, with the keyboard.
    "$protect" "$profile" secret || fail "cannot write the profile"
    start_saver
    check_covers_both_monitors
    xdotool key a
    prompt=$(wait_for_title Tresk)
    # The window manager's frame may move the dialog down by its title bar.
    check_centred_on_primary "$prompt" 40
    wait_for_focus "$prompt"
    # The prompt is above the saver: its corner with the icon stays still on the screen,
    # where the flowing pattern would change from one moment to the next.
    read -r _ _ _ still1 < <("$probe" $((X + 2)) $((Y + 2)) 60 30)
    sleep 0.3
    read -r _ _ _ still2 < <("$probe" $((X + 2)) $((Y + 2)) 60 30)
    [ "$still1" = "$still2" ] || fail "the prompt's corner changes: the saver is above it"
    xdotool type --delay 20 secret
    xdotool key Return
    await_exit "$saver" 10
    [ "$code" = 0 ] || fail "after the right password: $code"
    echo "under a window manager: $first and $second colours, the prompt on top, ended by the password"
    ;;
*)
    fail "unknown scenario"
    ;;
esac
