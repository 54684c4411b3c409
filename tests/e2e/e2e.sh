#!/usr/bin/env bash
# One end-to-end scenario of the saver on its own X server, with real X input:
#   e2e.sh SCENARIO QUENVA SCREEN_PROBE PROTECT_PROFILE HOLD_GRAB [INPUT_WITNESS [RAISE_PROBE]]
# The X server runs on a display of its own (xserver.sh); the profile and the saver's lock
# live in a temporary folder; everything started here is stopped when the script ends.
set -euo pipefail

scenario=$1
quenva=$2
probe=$3
protect=$4
hold_grab=$5
witness=${6:-}
raise_probe=${7:-}

fail_label=$scenario fail_log=saver.log log_prefix=saver
# The two_screens scenarios run on one desktop of two monitors side by side: the primary
# one of 1024x768, and one of 800x600 right of it.
case $scenario in
two_screens*) nested_screens="1024x768+0+0 800x600+1024+0" ;;
lock_screen_grows) nested_screens="800x600" xephyr_options="-resizeable" ;;
esac
# shellcheck source=tests/e2e/xserver.sh
source "$(dirname "$0")/xserver.sh"

# The window_manager scenarios run under a real window manager, which places and stacks
# the windows itself, as on a user's desktop.
if [ "${scenario%_window_manager}" != "$scenario" ]; then
    start_window_manager
fi

saver=""

# Whether window $1 lies at $2,$3 with the size $4 x $5 (either place may be "any");
# leaves its geometry in X, Y, WIDTH and HEIGHT.
window_at() {
    window_geometry "$1"
    { [ "$2" = any ] || [ "$X" = "$2" ]; } && { [ "$3" = any ] || [ "$Y" = "$3" ]; } &&
        [ "$WIDTH" = "$4" ] && [ "$HEIGHT" = "$5" ]
}

# The saver window covers the desktop of the two_screens scenarios, and each monitor
# shows the pattern; sets `first` and `second` to their numbers of colours.
check_covers_both_monitors() {
    wait_until 5 window_at "$window" 0 0 1824 768 ||
        fail "the window is at $X,$Y size ${WIDTH}x$HEIGHT, not the whole desktop"
    await_colours 100 0 0 1024 768
    await_colours 100 1024 0 800 600
    read -r _ _ first _ < <("$probe" 0 0 1024 768)
    read -r _ _ second _ < <("$probe" 1024 0 800 600)
    [ "$first" -ge 100 ] || fail "the primary monitor shows only $first colours"
    [ "$second" -ge 100 ] || fail "the second monitor shows only $second colours"
}

# Window $1 is centred on the primary screen (1024x768 at 0,0), within 3 pixels across
# and from 3 above to $2 below; leaves its geometry in X, Y, WIDTH and HEIGHT.
check_centred_on_primary() {
    window_geometry "$1"
    local centre_x=$((X + WIDTH / 2)) centre_y=$((Y + HEIGHT / 2))
    [ $((centre_x - 512)) -ge -3 ] && [ $((centre_x - 512)) -le 3 ] &&
        [ $((centre_y - 384)) -ge -3 ] && [ $((centre_y - 384)) -le "$2" ] ||
        fail "the prompt is centred at $centre_x,$centre_y, not on the primary screen"
}

# ---- the lock: for as long as the saver runs, nothing else gets the screen or input ----

screen_width=1024 screen_height=768
witnesses=()

# Whether no prompt is up.
no_prompt() { [ -z "$(visible_windows --name '^Tresk$')" ]; }

# Maps another program's window over the saver (input_witness; with $2 "override", one
# that bypasses the window manager), with its status in $work/$1; waits until it is
# viewable and sets `witness_pid`.
start_witness() {
    local status=$work/$1
    # shellcheck disable=SC2086 # the option is a word or nothing
    "$witness" "$status" ${2:-} &
    witness_pid=$!
    started+=("$witness_pid")
    witnesses+=("$status")
    retry 200 test -s "$status" || fail "the window of another program did not appear"
}

# Sets `window` to the saver's window, found anew (another program may have made it go):
# the visible window of the saver's that covers the whole screen.
find_saver_window() {
    local w
    for _ in $(seq 40); do
        for w in $(windows_of "$saver"); do
            window_geometry "$w" || continue
            if [ "$X" = 0 ] && [ "$Y" = 0 ] && [ "$WIDTH" = "$screen_width" ] &&
                [ "$HEIGHT" = "$screen_height" ]; then
                window=$w
                return 0
            fi
        done
        sleep 0.05
    done
    fail "$1: no window of the saver covers the ${screen_width}x$screen_height screen"
}

# After $1: the saver runs, covers the whole screen with its pattern (flowing unless the
# prompt is up), above the
# other programs' windows (whose corner it shows), holds the keyboard and the pointer
# (another program's grabs fail), and no other program got a key or a click.
check_locked() {
    local what=$1 colours keyboard pointer status keys buttons
    running || fail "$what: the saver ended"
    find_saver_window "$what"
    # A window that another program raised is covered again within 100 ms: the time it
    # has, which no wait could tell from a window not raised yet.
    sleep 0.1
    read -r _ _ colours _ < <("$probe" 0 0 400 300)
    [ "$colours" -ge 50 ] || fail "$what: the other programs' corner shows $colours colours, not the pattern"
    # Drawing, and with it the flow, pauses while the prompt is up.
    if no_prompt; then
        screen_flows 0 0 400 300 || fail "$what: the pattern does not flow"
    fi
    read -r keyboard pointer < <("$hold_grab" probe)
    [ "$keyboard" = 1 ] && [ "$pointer" = 1 ] ||
        fail "$what: another program could grab the keyboard ($keyboard) or the pointer ($pointer)"
    for status in "${witnesses[@]}"; do
        read -r _ keys buttons <"$status"
        [ "$keys" = 0 ] && [ "$buttons" = 0 ] ||
            fail "$what: another program's window got $keys keys and $buttons clicks"
    done
}

# After $1: the prompt is up, centred, on top of the saver and with the keyboard; sets
# `prompt`.
check_prompt() {
    local top cover
    prompt=$(wait_for_title Tresk)
    check_centred_on_primary "$prompt" 3
    wait_for_focus "$prompt"
    # The topmost window (xwininfo lists children from the top), 100 ms on: time for the
    # lock's next look to put the saver over the prompt, which it must not.
    sleep 0.1
    top=$(topmost_child -root)
    # On an X server the saver's windows lie inside its locker's cover, and the cover in
    # the composite overlay, which lies above every child of the root: there the topmost
    # is the overlay's, and inside the cover the cover's.
    cover=$(locker_covers)
    if [ -n "$cover" ]; then
        top=$(topmost_child -id "$(xwininfo -id "$cover" -children | sed -n 's/^ *Parent window id: \(0x[0-9a-f]*\).*/\1/p')")
        [ "$((top))" != "$((cover))" ] || top=$(topmost_child -id "$cover")
    fi
    [ "$((top))" = "$prompt" ] || fail "$1: the window on top is $top, not the prompt"
}

# The topmost child of the window that xwininfo's options name (-root, or -id ID).
topmost_child() { xwininfo "$@" -children | awk '$1 ~ /^0x/ { print $1; exit }'; }

# Cancels the prompt if it is up, and waits until it has gone; $1 says when.
dismiss_prompt() {
    no_prompt && return 0
    xdotool key Escape
    retry 100 no_prompt || fail "$1: the prompt did not go on Escape"
}

# What another program can do to a window $2: $1 is an xdotool command or "hidden"
# (windowreparent puts it inside the first witness's window).
window_operation() {
    case $1 in
    hidden) wmctrl -i -r "$2" -b add,hidden 2>/dev/null || true ;;
    windowreparent) xdotool windowreparent "$2" "$(cut -d ' ' -f 1 "${witnesses[0]}")" 2>/dev/null || true ;;
    windowmove) xdotool windowmove "$2" 5 5 2>/dev/null || true ;;
    windowsize) xdotool windowsize "$2" 10 10 2>/dev/null || true ;;
    *) xdotool "$1" "$2" 2>/dev/null || true ;;
    esac
    # Time for the operation (the window manager's part of it among them) to act, which
    # nothing tells from outside.
    sleep 0.2
}

# The lock on a bare X server or under a window manager, with protection on: the window
# manager's keys, without and with the prompt up, what other programs can do to the
# saver's windows, windows they map, a click outside the prompt; then only the right
# password, typed at once after the key that opens the prompt, ends the saver.
lock_scenario() {
    "$protect" "$profile" secret || fail "cannot write the profile"
    start_witness witness-normal
    normal_witness=$witness_pid
    start_saver
    await_colours 50 0 0 400 300 # the pattern grows over the other program's corner
    check_locked "the saver over another program's window"
    start_witness witness-override override
    check_locked "an override-redirect window mapped over the saver"
    kill -USR1 "$normal_witness"
    check_locked "another program's window raised over the saver"
    desktop=$(xdotool get_desktop 2>/dev/null || echo none)
    for keys in ctrl+alt+Right alt+Tab alt+F4 alt+space; do
        xdotool key "$keys" # its first key opens the prompt, the rest go to it
        check_prompt "$keys"
        check_locked "$keys"
        xdotool key "$keys"
        check_prompt "$keys with the prompt up"
        check_locked "$keys with the prompt up"
        [ "$(xdotool get_desktop 2>/dev/null || echo none)" = "$desktop" ] ||
            fail "$keys switched the desktop"
        dismiss_prompt "after $keys"
    done
    xdotool key a
    check_prompt "a key"
    xdotool mousemove 150 150 click 1
    check_locked "a click on the other program's window with the prompt up"
    dismiss_prompt "after the click"
    for operation in windowminimize windowunmap windowmove windowsize hidden windowreparent \
        windowclose; do
        find_saver_window "before $operation"
        window_operation "$operation" "$window"
        check_locked "$operation on the saver"
    done
    # Making the window again may have taken its activation: a close attempt.
    dismiss_prompt "after the saver window was made again"
    xdotool key a
    check_prompt "a key"
    for operation in windowminimize windowunmap windowmove windowsize hidden windowreparent; do
        window_operation "$operation" "$prompt"
        check_prompt "$operation on the prompt"
        check_locked "$operation on the prompt"
    done
    window_operation windowclose "$prompt" # a closed prompt is cancelled
    check_locked "windowclose on the prompt"
    dismiss_prompt "after the prompt was closed"
    xdotool key a
    xdotool type --delay 12 secret
    xdotool key Return
    await_exit "$saver" 10
    [ "$code" = 0 ] || fail "after a key and at once the right password: $code"
}

# What a user at the keyboard and the mouse of the locked screen can do, one line each:
# a name, then the xdotool arguments, run with the prompt up. After each the lock holds and
# the prompt, when still up, is centred on top with the keyboard.
hostile_input=(
    "more window manager keys|key super+d super+e alt+Escape ctrl+Escape alt+F2 ctrl+alt+t shift+alt+Right"
    "a key held down|keydown b sleep 1.5 keyup b"
    "long input|type --delay 5 abcdefghijklmnopqrstuvwxyz0123456789"
    "characters outside the ANSI set|type --delay 20 жж日😀"
    "a drag on the caption|mousemove 420 305 mousedown 1 mousemove 20 20 mouseup 1"
    "a click on the Close box|mousemove 650 305 click 1"
    "a double-click on the caption|mousemove 500 305 click --repeat 2 1"
    "a drag from the prompt's edge|mousemove 360 294 mousedown 1 mousemove 900 700 mouseup 1"
    "the wheel and the other buttons outside the prompt|mousemove 150 150 click 4 click 5 click 2 click 3"
    "a right-click on the password field|mousemove 545 400 click 3"
    "a wrong password, keys during the notice, Enter on it|key w r o n g Return sleep 0.3 key alt+Tab ctrl+alt+Right Return"
)

# A hostile user's input against the lock (the table above), then the saver's window
# destroyed by another program while the prompt is up: the window is made again under the
# prompt, which keeps the keyboard, and the password typed into it ends the saver.
hostile_scenario() {
    local entry what
    "$protect" "$profile" secret || fail "cannot write the profile"
    start_witness witness-normal
    start_saver
    await_colours 50 0 0 400 300 # the pattern grows over the other program's corner
    for entry in "${hostile_input[@]}"; do
        what=${entry%%|*}
        no_prompt && xdotool key a && check_prompt "the key before $what"
        # shellcheck disable=SC2086 # the arguments are words
        xdotool ${entry#*|}
        sleep 0.3 # time for the input to act, which nothing tells from outside
        check_locked "$what"
        no_prompt || check_prompt "$what"
        # Nothing of the saver's own opens besides (a menu, which the lock would cover).
        [ "$(windows_of "$saver" | wc -l)" -le 2 ] ||
            fail "$what: a window of the saver's opened besides the saver and the prompt"
        dismiss_prompt "after $what"
    done
    xdotool key a
    check_prompt "a key"
    find_saver_window "before the saver window was destroyed"
    window_operation windowclose "$window"
    check_locked "the saver window destroyed with the prompt up"
    check_prompt "the saver window destroyed with the prompt up"
    xdotool type --delay 12 secret
    xdotool key Return
    await_exit "$saver" 10
    [ "$code" = 0 ] || fail "the password typed into the prompt over the window made again: $code"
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
    # Past the second in which the prompt came, with 0.2 s of room for the saver to have
    # stopped: each line from here on counts a whole second under the prompt. (Waiting for
    # that second's line and then 0.2 s could end no sooner.)
    sleep 1.2
    from=$(($(wc -l <"$work/saver.log") + 1))
    await_present_counts "$work/saver.log" "$from" 1024 768 2
    counts=$(present_counts "$work/saver.log" "$from" 1024 768 | head -n 2)
    echo "under the prompt: $(echo $counts)"
    for n in $counts; do
        [ "$n" -le 2 ] || fail "$n frames in a second with nothing changed"
    done
    # A strip of the prompt's plain face below its buttons: one or two colours, where the
    # pattern would show many.
    window_geometry "$prompt"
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
        await_present_lines "$work/saver.log" "$1" 2
        read -r _ _ _ hash < <("$probe")
        xdotool key Escape
        await_exit "$saver" 10
        echo "$hash"
    }
    cpu=$(screen_of cpu)
    gpu=$(screen_of gpu)
    [ "$gpu" = "$cpu" ] || fail "the notice's screen differs: gpu $gpu, cpu $cpu"
    PLIMORA_PRESENTER=gpu PLIMORA_PRESENT_STATS=1 start_saver
    # 1024x768 with the default settings completes its tile in under 4 seconds.
    await_present_lines "$work/saver.log" gpu 7
    read -r _ _ colours _ < <("$probe")
    [ "$colours" -ge 100 ] || fail "the screen shows only $colours colours"
    screen_flows || fail "the pattern does not flow"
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
    await_colours 100
    read -r _ _ colours _ < <("$probe")
    [ "$colours" -ge 100 ] || fail "the screen shows only $colours colours"
    screen_flows || fail "the picture does not flow"
    xdotool key Escape
    await_exit "$saver" 10
    [ "$code" = 0 ] || fail "exit code $code after a key"
    echo "without memory for its own frames, the saver showed $colours colours, flowing"
    ;;
covers_screen)
    xdotool mousemove 10 10
    start_saver
    wait_until 5 window_at "$window" 0 0 1024 768 ||
        fail "the window is at $X,$Y size ${WIDTH}x$HEIGHT, not the whole screen"
    await_colours 100
    read -r w h colours _ < <("$probe")
    [ "$w" = 1024 ] && [ "$h" = 768 ] || fail "screen probe saw ${w}x$h"
    [ "$colours" -ge 100 ] || fail "the screen shows only $colours colours"
    screen_flows || fail "the picture does not flow"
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
    # The movements half a second apart, each an event of its own that the saver takes
    # where it was (it reads the place anew); then a second for the saver to end by
    # itself, which it must not.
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
    for _ in 1 2 3 4 5; do
        xdotool key space
        sleep 0.1 # presses a tenth of a second apart, as a user's
    done
    xdotool keydown space
    sleep 0.8 # long enough for the key to repeat
    xdotool keyup space
    sleep 1 # time for the saver to end, which it must not
    running || fail "the space bar ended the saver"
    xdotool click 1
    await_exit "$saver" 10
    [ "$code" = 0 ] || fail "exit code $code after a click"
    echo "the space bar kept the saver"
    ;;
password_prompt)
    "$protect" "$profile" secret || fail "cannot write the profile"
    start_saver
    xdotool key a
    prompt=$(wait_for_title Tresk)
    check_centred_on_primary "$prompt" 3
    wait_for_focus "$prompt"
    xdotool type --delay 20 wrong
    xdotool key Return
    notice=$(wait_for_title Tresk "$prompt")
    wait_for_focus "$notice"
    xdotool key Return
    sleep 1 # time for the saver to end, which it must not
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
    xdotool key a
    prompt=$(wait_for_title Tresk "$others")
    sleep 16 # the prompt's time-out is 15 seconds: the time it has to close the prompt
    [ -z "$(visible_windows --name '^Tresk$' | grep -vx "$others" || true)" ] ||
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
    start_x_server Xvfb-second Xvfb -noreset -screen 0 800x600x24 -nolisten tcp
    start_saver
    wait_until 5 window_at "$window" any any 800 600 ||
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
    # The saver waits a second for them before it refuses to start (lock_process_e2e.sh's
    # grab_held): the holder lets go within it.
    coproc HOLDER { "$hold_grab"; }
    started+=("$HOLDER_PID")
    read -r -t 10 answer <&"${HOLDER[0]}" || fail "the grab holder did not start"
    [ "$answer" = grabbed ] || fail "the grab holder said $answer"
    "$quenva" /s >"$work/saver.log" 2>&1 &
    saver=$!
    started+=("$saver")
    sleep 0.3 # the saver on the screen for a while, its grabs refused
    echo release >&"${HOLDER[1]}"
    read -r -t 10 answer <&"${HOLDER[0]}" || fail "the grab holder did not release"
    wait_until 20 saver_shown || fail "no saver window appeared"
    # Until the saver holds them (another program's grabs fail), then the holder tries.
    saver_grabs() { [ "$("$hold_grab" probe 2>/dev/null || true)" = "1 1" ]; }
    wait_until 5 saver_grabs || true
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
    # 4 end it (the movements apart, then a second for the saver to end, which it must
    # not, as in mouse_threshold).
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
    # The prompt is past the window manager, which frames and moves nothing of it.
    check_prompt "under a window manager"
    xdotool type --delay 20 secret
    xdotool key Return
    await_exit "$saver" 10
    [ "$code" = 0 ] || fail "after the right password: $code"
    echo "under a window manager: $first and $second colours, the prompt on top, ended by the password"
    ;;
lock | lock_window_manager)
    lock_scenario
    echo "locked against the window manager's keys, other programs' windows and operations; the password typed at once ended it"
    ;;
lock_covers_at_once | lock_covers_at_once_window_manager)
    # A window that another program raises over the saver again and again is out of
    # sight each time as soon as the raise is made, not at the next timed look of a lock
    # (every 100 ms, which would leave it in sight 50 ms at the median; none here, where
    # the cover lies in the composite overlay, above every window of the root).
    start_saver
    await_colours 50 0 0 400 300 # the pattern grows over the corner that check_locked looks at
    check_locked "before the raises"
    read -r median most uncovered < <("$raise_probe" 40) || fail "the raising program failed"
    echo "another program's window in sight after each of 40 raises: median $median ms, at most $most ms"
    [ "$uncovered" = 0 ] || fail "$uncovered of 40 raises left the window in sight for a second"
    awk -v m="$median" 'BEGIN { exit !(m <= 25) }' ||
        fail "another program's window stayed in sight $median ms (median), more than 25 ms"
    check_locked "after the raises"
    ;;
lock_hostile | lock_hostile_window_manager)
    hostile_scenario
    echo "held against a hostile user's keys and clicks; the prompt kept the keyboard over the saver window made again"
    ;;
lock_screen_grows)
    # The X screen grows from 800x600 to 1280x1024 while the saver runs: it covers the
    # whole new screen with its pattern, and the prompt is centred on it; it shrinks again
    # with the prompt up, which stays on the screen.
    "$protect" "$profile" secret || fail "cannot write the profile"
    screen_width=800 screen_height=600
    start_saver
    find_saver_window "at the start"
    xrandr -s 1280x1024 >/dev/null 2>&1 || fail "the X screen cannot be resized"
    screen_width=1280 screen_height=1024
    find_saver_window "the screen grown"
    await_colours 100
    await_colours 50 900 700 300 300
    read -r w h colours _ < <("$probe")
    [ "$w" = 1280 ] && [ "$h" = 1024 ] || fail "screen probe saw ${w}x$h"
    [ "$colours" -ge 100 ] || fail "the grown screen shows only $colours colours"
    read -r _ _ colours _ < <("$probe" 900 700 300 300)
    [ "$colours" -ge 50 ] || fail "the part of the screen that was added shows $colours colours"
    xdotool key a
    prompt=$(wait_for_title Tresk)
    window_geometry "$prompt"
    [ $((X + WIDTH / 2 - 640)) -ge -3 ] && [ $((X + WIDTH / 2 - 640)) -le 3 ] &&
        [ $((Y + HEIGHT / 2 - 512)) -ge -3 ] && [ $((Y + HEIGHT / 2 - 512)) -le 3 ] ||
        fail "the prompt is at $X,$Y, not centred on the grown screen"
    # The screen shrinks back with the prompt up (a monitor unplugged): the saver covers
    # the smaller screen and the prompt comes back onto it.
    xrandr -s 800x600 >/dev/null 2>&1 || fail "the X screen cannot be resized"
    screen_width=800 screen_height=600
    find_saver_window "the screen shrunk with the prompt up"
    inside() {
        window_geometry "$prompt"
        [ "$X" -ge 0 ] && [ "$Y" -ge 0 ] && [ $((X + WIDTH)) -le 800 ] && [ $((Y + HEIGHT)) -le 600 ]
    }
    retry 40 inside || fail "the prompt is at $X,$Y, off the shrunk screen"
    wait_for_focus "$prompt"
    xdotool type --delay 20 secret
    xdotool key Return
    await_exit "$saver" 10
    [ "$code" = 0 ] || fail "after the right password: $code"
    echo "followed the screen from 800x600 to 1280x1024 with $colours colours in the new part"
    ;;
*)
    fail "unknown scenario"
    ;;
esac
