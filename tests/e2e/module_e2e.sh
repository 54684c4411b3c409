#!/usr/bin/env bash
# One end-to-end scenario of module mode on its own X server: the saver drawn into a
# window that another program owns, as a screen-saver daemon runs its modules.
#   module_e2e.sh SCENARIO QUENVA SCREEN_PROBE HOST_WINDOW RESIZE_ON_QUERY NO_FRAME_MEMORY
# Scenarios:
#   window_id     `quenva -window-id` into a window of host_window, resized while it runs;
#                 input on the window leaves it be, a second module runs beside it, and
#                 the window going away ends it with 0
#   resized_at_start  the window resized just after the module looked at its size, before
#                 it asked for its events: the picture covers the new size
#   profile       the profile's colour bounds (no red, no green) hold in the picture
#   terminate     SIGTERM and SIGINT end it within 100 ms with exit code 0, however long
#                 the desktop's font configuration takes to read; a SIGTERM while it
#                 starts, waiting for a display slow to answer, ends it with 0 too
#   plain_images  a display without shared memory: the frames go through the connection
#   bad_window    an id of no window, and a display of 16 bits per pixel: one line, code 1
#   unmapped      while the window is off the screen the module sends no frames: far less
#                 processor time than while it is on it; put back, it shows the pattern
#   gpu_presenter  PLIMORA_PRESENTER=gpu: the graphics processor presents on the window;
#                 the notice of a display without a palette is the processor's picture
#                 pixel for pixel; the pattern shows and flows, and covers the window's
#                 new size after a resize, still from the graphics processor
#   no_frame_memory  no memory for a frame of the window's size, at the start and after a
#                 resize: one line, code 1
#   options       setting options over the profile (no red, no green) hold in the picture,
#                 and the profile keeps every byte after SIGTERM
#   window        `quenva -window -fps` under a window manager: an ordinary managed
#                 window that shows the pattern and the frame rate, which input leaves be
#                 and the window manager's close ends with 0
#   xscreensaver  the XScreenSaver daemon with quenva as its only module, with setting
#                 options that take red and green out of the picture, activated and
#                 deactivated with xscreensaver-command; the profile keeps every byte
set -euo pipefail

scenario=$1
quenva=$2
probe=$3
host_window=$4
resize_on_query=$5
no_frame_memory=$6

fail_label=$scenario fail_log=quenva.log log_prefix=quenva
[ "$scenario" = bad_window ] && xvfb_screen=640x480x16
[ "$scenario" = plain_images ] && xvfb_options="-extension MIT-SHM"
[ "$scenario" = unmapped ] && xvfb_screen=1920x1080x24
# shellcheck source=tests/e2e/xserver.sh
source "$(dirname "$0")/xserver.sh"

# Starts host_window W H as a co-process; sets `host` (its window id).
open_host() {
    coproc HOST { "$host_window" "$1" "$2"; }
    started+=("$HOST_PID")
    read -r -t 10 host <&"${HOST[0]}" || fail "host_window did not start"
}

# Sends a command to host_window and prints its answer.
ask_host() {
    echo "$*" >&"${HOST[1]}"
    local answer
    read -r -t 10 answer <&"${HOST[0]}" || fail "host_window did not answer $1"
    echo "$answer"
}

# Fails unless the part X Y W H of the host window shows the pattern, many colours and
# at most 2 % black pixels, within 10 seconds.
expect_pattern() {
    colours=0 black=0
    poll_interval=0.1 wait_until 10 shows_pattern "$@" ||
        fail "the part $* of the window shows $colours colours, $black pixels black"
}
shows_pattern() {
    read -r colours black _ < <(ask_host probe "$@")
    [ "$colours" -ge 100 ] && [ $((black * 50)) -le $(($3 * $4)) ]
}

# The processor time (user and system, in clock ticks) that process $1 has taken.
ticks() {
    awk '{ print $14 + $15 }' "/proc/$1/stat"
}

# The clock ticks that process $1 takes over the next 2 seconds.
ticks_over_2s() {
    local before
    before=$(ticks "$1")
    sleep 2 # the time measured over
    echo $(($(ticks "$1") - before))
}

start_module() {
    "$quenva" "$@" >"$work/quenva.log" 2>&1 &
    module=$!
    started+=("$module")
}

# Waits up to 10 seconds until the whole host window (W H) shows the pattern (at least 50
# colours, at most 2 % black pixels) with red or green above blue in no more than $3
# pixels and no fewer than $4.
await_over_blue() {
    colours=0 black=0 over=0
    poll_interval=0.1 wait_until 10 over_blue "$@" ||
        fail "the window shows $colours colours, $black pixels black, $over with red or" \
            "green above blue"
}
over_blue() {
    read -r colours black over < <(ask_host probe 0 0 "$1" "$2")
    [ "$colours" -ge 50 ] && [ $((black * 50)) -le $(($1 * $2)) ] &&
        [ "$over" -le "$3" ] && [ "$over" -ge "$4" ]
}

case $scenario in
window_id)
    open_host 320 240
    start_module -window-id "$host"
    expect_pattern 0 0 320 240
    xdotool mousemove 100 100 click 1 key a
    sleep 0.3 # time for the module to end, which it must not
    kill -0 "$module" 2>/dev/null || fail "input on the host window ended the module"
    # A second module beside it, as the daemon runs one per screen: no lock keeps it out.
    first=$module
    start_module -root
    sleep 1 # time for either to end, which neither must
    kill -0 "$module" 2>/dev/null && kill -0 "$first" 2>/dev/null ||
        fail "a second module did not run beside the first"
    kill "$module"
    wait "$module" || fail "the second module did not end with 0"
    module=$first
    [ "$(ask_host resize 640 480)" = "resized 640 480" ] || fail "the window was not resized"
    # The parts beyond the old size, which only a drawing at the new size covers.
    expect_pattern 320 0 320 480
    expect_pattern 0 240 640 240
    to_host=${HOST[1]}
    eval "exec $to_host>&-" # host_window ends, and its window with it
    await_exit "$module" 5
    [ "$code" = 0 ] || fail "after the window went away: $code"
    echo "drew into 320x240, then covered 640x480; ended with the window"
    ;;
resized_at_start)
    open_host 320 240
    LD_PRELOAD=$resize_on_query RESIZE_ON_QUERY="640 480" start_module -window-id "$host"
    # The window takes the new size once the module has looked at it (only then may the
    # whole of it be probed).
    host_size_is() {
        eval "$(xdotool getwindowgeometry --shell "$host")"
        [ "$WIDTH" = "$1" ] && [ "$HEIGHT" = "$2" ]
    }
    wait_until 10 host_size_is 640 480 || fail "the window was not resized to 640x480 as the module started"
    expect_pattern 0 0 640 480
    echo "covered the size that the window took as the module started"
    ;;
profile)
    # Without a profile red or green is above blue in many pixels; with one that bounds
    # red and green to 0, in a module started afresh into the same window, in none.
    open_host 320 240
    start_module -window-id "$host"
    await_over_blue 320 240 $((320 * 240)) 1000
    kill "$module"
    await_exit "$module" 5
    [ "$code" = 0 ] || fail "exit code $code after SIGTERM"
    printf '[ScreenSaver.Tresk]\nredMax=0\ngreenMax=0\n' >"$profile"
    start_module -window-id "$host"
    await_over_blue 320 240 0 0
    echo "the profile's colour bounds hold in the module's picture"
    ;;
options)
    # The profile's tile count and red bound are replaced for the run; the file stays.
    open_host 320 240
    printf '; mine\r\n[ScreenSaver.Tresk]\r\nXReps=2\r\nredMin=40\r\nRandomized=0\r\n' >"$profile"
    cp "$profile" "$work/profile.before"
    start_module -window-id "$host" -red-min 0 -red-max 0 --green-max 0 -x-reps 5 -no-randomize
    await_over_blue 320 240 0 0
    kill "$module"
    await_exit "$module" 5
    [ "$code" = 0 ] || fail "exit code $code after SIGTERM"
    cmp -s "$profile" "$work/profile.before" || fail "the profile changed: $(cat -A "$profile")"
    code=0
    "$quenva" -window-id "$host" -red-max 300 >"$work/quenva.log" 2>&1 || code=$?
    [ "$code" = 1 ] && [ "$(wc -l <"$work/quenva.log")" = 1 ] &&
        grep -qx 'quenva: -red-max needs a whole number from 0 to 255, not "300"' "$work/quenva.log" ||
        fail "-red-max 300: code $code, $(cat "$work/quenva.log")"
    echo "the options' colour bounds hold in the picture; the profile kept every byte"
    ;;
window)
    start_window_manager
    start_module -window -fps -red-max 0 -green-max 0
    window=$(wait_for_title Plimora "" "$module")
    # Managed: not override-redirect, and framed (reparented) by the window manager.
    xwininfo -id "$window" | grep -q 'Override Redirect State: no' ||
        fail "the window bypasses the window manager"
    parent=$(xwininfo -children -id "$window" | awk '/Parent window id:/ { print $4 }')
    root=$(xwininfo -root | awk '/Window id:/ { print $4 }')
    [ "$parent" != "$root" ] || fail "the window manager did not frame the window"
    eval "$(xdotool getwindowgeometry --shell "$window")"
    [ "$WIDTH" -lt 1024 ] && [ "$HEIGHT" -lt 768 ] || fail "the window is ${WIDTH}x$HEIGHT"
    # The pattern in the window, without red or green (blue alone varies, so fewer
    # colours than the whole palette's); the frame-rate line, light grey
    # text, in its lower left corner and nowhere in the upper right one.
    shows_rate() {
        read -r _ _ colours _ over _ < <("$probe" --colours "$X" "$Y" "$WIDTH" "$HEIGHT")
        read -r _ _ _ _ _ text < <("$probe" --colours "$X" $((Y + HEIGHT - 30)) 120 30)
        [ "$colours" -ge 50 ] && [ "$over" = 0 ] && [ "$text" -ge 20 ]
    }
    poll_interval=0.1 wait_until 10 shows_rate || true
    [ "$colours" -ge 50 ] && [ "$over" = 0 ] ||
        fail "the window shows $colours colours, $over pixels with red or green above blue"
    [ "$text" -ge 20 ] || fail "no frame-rate line in the lower left corner ($text grey pixels)"
    read -r _ _ _ _ _ corner < <("$probe" --colours $((X + WIDTH - 120)) "$Y" 120 30)
    [ "$corner" = 0 ] || fail "$corner grey pixels in the upper right corner"
    # Pointer and keys that end the saver leave this window be.
    xdotool mousemove $((X + 50)) $((Y + 50)) sleep 0.1 mousemove $((X + 200)) $((Y + 150)) \
        click 1 key --window "$window" a
    sleep 0.5 # time for the module to end, which it must not
    kill -0 "$module" 2>/dev/null || fail "input ended the window's show"
    # The window manager's close (openbox's Alt+F4 on the focused window).
    xdotool windowactivate --sync "$window" key alt+F4
    await_exit "$module" 5
    [ "$code" = 0 ] || fail "after the window manager's close: $code"
    echo "an ordinary managed ${WIDTH}x$HEIGHT window with the pattern and the frame rate;" \
        "the window manager's close ended it with 0"
    ;;
terminate)
    for signal in TERM INT; do
        # A font configuration that takes a second to read, as one on a slow disk or
        # with a cold cache: the module must not wait for it on its way out. (The second
        # is the slow read itself.)
        rm -f "$work/fonts.conf"
        mkfifo "$work/fonts.conf"
        { sleep 1; cat /etc/fonts/fonts.conf; } >"$work/fonts.conf" &
        started+=($!)
        # The root window keeps what the module before drew (the X server does not start
        # afresh between them): cleared, as a daemon clears its window for the next
        # module, so that the signal comes once this module draws, not while it starts.
        xsetroot -solid black
        FONTCONFIG_FILE=$work/fonts.conf start_module -root
        await_colours 100
        begin=$(date +%s%N)
        kill -s "$signal" "$module"
        code=0
        wait "$module" || code=$?
        took=$((($(date +%s%N) - begin) / 1000000))
        [ "$code" = 0 ] || fail "SIG$signal: exit code $code"
        [ "$took" -le "${module_end_limit_ms:-100}" ] || fail "SIG$signal: took $took ms to end"
        echo "SIG$signal ended it in $took ms with code 0"
    done
    # The X server stopped: the module waits for its answer in the middle of its start-up,
    # on a connection to it, with no handler of its own for SIGTERM yet.
    kill -s STOP "$xvfb"
    start_module -root
    for _ in $(seq 200); do
        [ "$(awk '{ print $3 }' "/proc/$module/stat")" = S ] &&
            find "/proc/$module/fd" -lname 'socket:*' | grep -q . && break
        sleep 0.01
    done
    # Time for the module to settle into that wait (nothing tells it but the time it stays
    # there); after the signal, time for one that it did not hold to end it.
    sleep 0.1
    caught=$(awk '/^SigCgt:/ { print $2 }' "/proc/$module/status")
    kill -s TERM "$module"
    sleep 0.1
    pending=$(awk '/^ShdPnd:/ { print $2 }' "/proc/$module/status" 2>/dev/null || echo gone)
    kill -s CONT "$xvfb"
    await_exit "$module" 5
    [ $((0x$caught & 0x4000)) = 0 ] || fail "the module took SIGTERM over before its display answered"
    [ "$code" = 0 ] || fail "SIGTERM while it started: exit code $code"
    [ "$pending" != gone ] && [ $((0x$pending & 0x4000)) != 0 ] ||
        fail "SIGTERM while it started was not held: $pending"
    echo "SIGTERM while it started was held, then ended it with code 0"
    ;;
plain_images)
    xdpyinfo | grep -q MIT-SHM && fail "the X server offers shared memory"
    start_module -root
    await_colours 100
    screen_flows || fail "the picture does not flow"
    kill "$module"
    await_exit "$module" 5
    [ "$code" = 0 ] || fail "exit code $code after SIGTERM"
    echo "drew and flowed without shared memory"
    ;;
bad_window)
    code=0
    "$quenva" -window-id 0x1fffff0 >"$work/quenva.log" 2>&1 || code=$?
    [ "$code" = 1 ] || fail "an id of no window: exit code $code"
    [ "$(wc -l <"$work/quenva.log")" = 1 ] &&
        grep -q '^quenva: there is no window 0x1fffff0 on the X display' "$work/quenva.log" ||
        fail "an id of no window: $(cat "$work/quenva.log")"
    code=0
    "$quenva" -root >"$work/quenva.log" 2>&1 || code=$?
    [ "$code" = 1 ] && [ "$(wc -l <"$work/quenva.log")" = 1 ] &&
        grep -q '^quenva: .*16 bits per pixel' "$work/quenva.log" ||
        fail "a display of 16 bits per pixel: code $code, $(cat "$work/quenva.log")"
    echo "no such window, and 16 bits per pixel: one line each, code 1"
    ;;
unmapped)
    open_host 1920 1080
    start_module -window-id "$host"
    await_over_blue 1920 1080 $((1920 * 1080)) 0
    on_screen=$(ticks_over_2s "$module")
    [ "$(ask_host unmap)" = unmapped ] || fail "the window was not unmapped"
    sleep 0.2 # time for the module to take the unmapping in, which nothing shows
    off_screen=$(ticks_over_2s "$module")
    echo "processor time over 2 s: $on_screen ticks mapped, $off_screen unmapped"
    # Drawing alone goes on while it is unmapped: a third of the time at most.
    [ $((off_screen * 3)) -le "$on_screen" ] ||
        fail "unmapped it takes $off_screen ticks in 2 s, mapped $on_screen"
    [ "$(ask_host map)" = mapped ] || fail "the window was not mapped again"
    await_over_blue 1920 1080 $((1920 * 1080)) 0
    kill "$module"
    await_exit "$module" 5
    [ "$code" = 0 ] || fail "exit code $code after SIGTERM"
    echo "no frames while unmapped; the pattern again once mapped"
    ;;
present_stats)
    # Once a second the frames and bytes put on the host window (320x240 of 4-byte pixels):
    # a frame a drawing tick while it is mapped, none while it is unmapped.
    open_host 320 240
    PLIMORA_PRESENT_STATS=1 start_module -window-id "$host"
    await_present_counts "$work/quenva.log" 1 320 240 2
    mapped=$(present_counts "$work/quenva.log" 1 320 240 | head -n 2)
    [ "$(ask_host unmap)" = unmapped ] || fail "the window was not unmapped"
    # Past the second in which the window went, with 0.2 s of room (as in the saver's
    # present_stats): each line from here on counts a whole second unmapped.
    sleep 1.2
    from=$(($(wc -l <"$work/quenva.log") + 1))
    await_present_counts "$work/quenva.log" "$from" 320 240 2
    unmapped=$(present_counts "$work/quenva.log" "$from" 320 240 | head -n 2)
    echo "mapped: $(echo $mapped); unmapped: $(echo $unmapped)"
    for n in $mapped; do
        [ "$n" -ge 5 ] && [ "$n" -le 70 ] || fail "$n frames in a second while mapped"
    done
    for n in $unmapped; do
        [ "$n" = 0 ] || fail "$n frames in a second while unmapped"
    done
    ;;
gpu_presenter)
    # The graphics processor (Mesa's renderer, through EGL on the host window) presents.
    open_host 320 240
    window_of() { # the hash of the window's picture, drawn with the given presenter
        # Black again first (put back on the screen, the window shows its background), so
        # that a presenter that draws nothing cannot pass with what the last one left.
        [ "$(ask_host unmap)" = unmapped ] && [ "$(ask_host map)" = mapped ] ||
            fail "the window was not put back"
        read -r colours black _ < <(ask_host probe 0 0 320 240)
        [ "$colours" = 1 ] && [ "$black" = $((320 * 240)) ] ||
            fail "the window put back shows $colours colours, $black pixels black"
        PLIMORA_PALETTE_SIZE=0 PLIMORA_PRESENTER=$1 PLIMORA_PRESENT_STATS=1 \
            start_module -window-id "$host"
        await_present_lines "$work/quenva.log" "$1" 2
        read -r _ _ colours hash < <("$probe" 0 0 320 240)
        [ "$colours" -ge 2 ] || fail "the $1 presenter's notice shows $colours colours"
        kill "$module"
        await_exit "$module" 5
        [ "$code" = 0 ] || fail "exit code $code after SIGTERM"
        echo "$hash"
    }
    cpu=$(window_of cpu)
    gpu=$(window_of gpu)
    [ "$gpu" = "$cpu" ] || fail "the notice's picture differs: gpu $gpu, cpu $cpu"
    PLIMORA_PRESENTER=gpu PLIMORA_PRESENT_STATS=1 start_module -window-id "$host"
    await_present_lines "$work/quenva.log" gpu 2
    expect_pattern 0 0 320 240
    screen_flows 0 0 320 240 || fail "the pattern does not flow"
    # Resized, the module follows: the parts beyond the old size, which only a drawing at
    # the new size covers, show the pattern, and the graphics processor still presents.
    [ "$(ask_host resize 640 480)" = "resized 640 480" ] || fail "the window was not resized"
    from=$(($(wc -l <"$work/quenva.log") + 1))
    expect_pattern 320 0 320 480
    expect_pattern 0 240 640 240
    # Two seconds of present counts after the resize at least.
    has_lines_from() { [ "$(tail -n +"$2" "$work/quenva.log" | grep -c '^present: ')" -ge "$1" ]; }
    poll_interval=0.1 wait_until 10 has_lines_from 2 "$from" || true
    after=$(tail -n +"$from" "$work/quenva.log")
    grep -q '^present: gpu, [1-9]' <<<"$after" && ! grep -qv '^present: gpu, ' <<<"$after" ||
        fail "after the resize: ${after//$'\n'/; }"
    kill "$module"
    await_exit "$module" 5
    [ "$code" = 0 ] || fail "exit code $code after SIGTERM"
    echo "gpu: the notice's picture equals the cpu's ($gpu); flowing; covered 640x480 after" \
        "the resize"
    ;;
no_frame_memory)
    # Frames of 320x240 can be made, none larger.
    limit=$((320 * 240 * 4))
    open_host 640 480
    LD_PRELOAD=$no_frame_memory NO_FRAME_MEMORY_ABOVE=$limit start_module -window-id "$host"
    await_exit "$module" 10
    [ "$code" = 1 ] && [ "$(wc -l <"$work/quenva.log")" = 1 ] &&
        grep -qx "quenva: no memory for a frame of the window's size" "$work/quenva.log" ||
        fail "no memory at the start: code $code"
    [ "$(ask_host resize 320 240)" = "resized 320 240" ] || fail "the window was not resized"
    LD_PRELOAD=$no_frame_memory NO_FRAME_MEMORY_ABOVE=$limit start_module -window-id "$host"
    expect_pattern 0 0 320 240
    ask_host resize 640 480 >/dev/null
    await_exit "$module" 10
    [ "$code" = 1 ] && [ "$(wc -l <"$work/quenva.log")" = 1 ] &&
        grep -qx "quenva: no memory for a frame of the window's new size" "$work/quenva.log" ||
        fail "no memory after a resize: code $code"
    echo "no memory for a frame, at the start and after a resize: one line, code 1"
    ;;
xscreensaver)
    # The daemon launches no modules as root: there it runs as nobody, in a home of its
    # own, with a copy of quenva that it can reach wherever the build lives.
    as=() user=$(id -un)
    if [ "$(id -u)" = 0 ]; then
        user=nobody
        as=(setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups)
    fi
    chmod 711 "$work"
    home="$work/home"
    mkdir -p "$home/bin" "$home/run"
    cp "$quenva" "$home/bin/quenva"
    cat >"$home/.xscreensaver" <<EOF
mode: one
selected: 0
timeout: 0:30:00
cycle: 0
lock: False
fade: False
unfade: False
splash: False
programs: $home/bin/quenva -root -red-min 0 -red-max 0 -green-min 0 -green-max 0 -x-reps 4 \\n
EOF
    # A profile whose colour bounds the options replace for the run; it keeps its bytes.
    mkdir -p "$home/.config/plimora"
    printf '[ScreenSaver.Tresk]\nredMin=60\ngreenMin=60\nXReps=2\n' >"$home/.config/plimora/control.ini"
    cp "$home/.config/plimora/control.ini" "$work/profile.before"
    chown -R "$user" "$home"
    chmod 700 "$home/run"
    as_user() {
        env -u XAUTHORITY HOME="$home" XDG_CONFIG_HOME="$home/.config" \
            XDG_RUNTIME_DIR="$home/run" "${as[@]}" "$@"
    }
    fail_log=home/xscreensaver.log log_prefix=xscreensaver
    read -r _ _ before _ < <("$probe")
    [ "$before" -le 2 ] || fail "the screen shows $before colours before the daemon starts"
    as_user xscreensaver --no-splash --verbose >"$home/xscreensaver.log" 2>&1 &
    started+=($!)
    answers() { as_user xscreensaver-command -version >/dev/null 2>&1; }
    poll_interval=0.1 wait_until 10 answers || true
    as_user xscreensaver-command -activate >/dev/null 2>&1 || fail "the daemon did not activate"
    # Blue alone varies: fewer colours than the whole palette's.
    await_colours 50
    # The options hold in the picture: no pixel with red or green above blue.
    no_red_green() {
        read -r _ _ colours _ over _ < <("$probe" --colours)
        [ "$colours" -ge 50 ] && [ "$over" = 0 ]
    }
    poll_interval=0.1 wait_until 5 no_red_green || true
    [ "$colours" -ge 50 ] && [ "$over" = 0 ] ||
        fail "the screen shows $colours colours, $over pixels with red or green above blue"
    # The module is the process that runs this test's own copy of quenva.
    module=""
    for proc in /proc/[0-9]*; do
        if [ "$(readlink "$proc/exe" 2>/dev/null || true)" = "$home/bin/quenva" ]; then
            module=${proc#/proc/}
            break
        fi
    done
    [ -n "$module" ] || fail "no quenva process runs while the screen is blanked"
    as_user xscreensaver-command -deactivate >/dev/null 2>&1 || fail "the daemon did not deactivate"
    for _ in $(seq 100); do
        state=$(awk '{ print $3 }' "/proc/$module/stat" 2>/dev/null || true)
        [ -z "$state" ] || [ "$state" = Z ] && break
        sleep 0.05
    done
    [ -z "$state" ] || [ "$state" = Z ] || fail "quenva still runs after the deactivation"
    as_user xscreensaver-command -exit >/dev/null 2>&1 || true
    cmp -s "$home/.config/plimora/control.ini" "$work/profile.before" ||
        fail "the profile changed: $(cat "$home/.config/plimora/control.ini")"
    echo "the daemon showed the pattern with quenva and its options and ended it when" \
        "deactivated; the profile kept every byte"
    ;;
*)
    fail "unknown scenario"
    ;;
esac
