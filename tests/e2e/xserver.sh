# Sourced by the end-to-end scripts: a temporary folder, an X server of its own on a
# display of its own, a configuration and runtime folder inside the temporary one, and
# the clean-up that stops whatever the script started. Before sourcing, the script sets
#   fail_label  the name that starts each failure message
#   fail_log    the name of the log in the temporary folder shown after a failure
#   log_prefix  what starts each line of that log in the failure report
# and may set
#   nested_screens  the screens of an Xephyr server with Xinerama, run inside the Xvfb
#                   one, e.g. "1024x768+0+0 800x600+1024+0": one desktop over several
#                   monitors side by side (Xvfb's own screens would all lie at 0,0)
#   xvfb_screen     the Xvfb screen's WIDTHxHEIGHTxDEPTH (1024x768x24)
#   xvfb_options    more options of the Xvfb server (words split at blanks)
#   xephyr_options  the options of the nested Xephyr server (+xinerama), e.g. "-resizeable"
#   x_server        "xorg": the X.Org server with its dummy video driver in place of Xvfb,
#                   whose input goes through the whole of XKB's actions as on a desktop
#                   (it runs as root only; the script ends with 77, skipped, otherwise)
# After sourcing: `work` (the folder), `started` (the ids that the clean-up stops), `xvfb`
# (the Xvfb server's id), `profile` (where the program's profile lives), `fail`,
# `await_exit`, `retry`, `wait_until`, `running` (common.sh), `has_focus`,
# `wait_for_focus`, `focus`, `wait_for_title`, `start_window_manager`, `start_saver`,
# `visible_windows`, `locker_covers`, `windows_of`, `window_geometry`,
# `await_colours`, `screen_flows`, `present_counts`, `await_present_counts` and
# `await_present_lines`.

# shellcheck source=tests/e2e/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

# Whether window $1 has the keyboard focus.
has_focus() { [ "$(xdotool getwindowfocus 2>/dev/null || true)" = "$1" ]; }

# Waits up to 10 seconds until window $1 has the keyboard focus, so that typed keys reach
# it.
wait_for_focus() {
    wait_until 10 has_focus "$1" || fail "window $1 never took the keyboard focus"
}

# Gives window $1 the keyboard (through the window manager where one runs, else directly)
# and waits until it has it.
focus() {
    xdotool windowactivate --sync "$1" 2>/dev/null || xdotool windowfocus --sync "$1"
    wait_for_focus "$1"
}

# The covers of the lockers on this display. A cover lies in the composite overlay window,
# which no search from the root window sees (xdotool's nor xwininfo's): it is found as the
# locker tells its drawing of it.
locker_covers() {
    local pid environment
    for pid in $(pgrep -x quenva 2>/dev/null || true); do
        environment=$(tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null) || continue
        grep -qxF "DISPLAY=$DISPLAY" <<<"$environment" || continue
        sed -n 's/^PLIMORA_LOCKER_COVER=//p' <<<"$environment"
    done | sort -u
}

# The visible windows that `xdotool search --onlyvisible` finds with the options given
# (--name, --class, --classname or --pid and their patterns, which match as xdotool's do,
# without regard to case), and those inside the lockers' covers; their ids in decimal.
visible_windows() {
    xdotool search --onlyvisible "$@" 2>/dev/null || true
    local cover id
    for cover in $(locker_covers); do
        for id in $(xwininfo -tree -id "$cover" 2>/dev/null | awk '$1 ~ /^0x/ { print $1 }'); do
            window_matches "$id" "$@" && printf '%d\n' "$id"
        done
    done
    return 0
}

# Whether window $1 is viewable and matches xdotool search's options that follow.
window_matches() {
    local id=$1 value
    shift
    xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable' || return 1
    while [ $# -ge 2 ]; do
        case $1 in
        --name) value=$(xdotool getwindowname "$id" 2>/dev/null) || return 1 ;;
        --class) value=$(xprop -id "$id" WM_CLASS 2>/dev/null | sed -n 's/.*= "[^"]*", "\(.*\)"$/\1/p') ;;
        --classname) value=$(xprop -id "$id" WM_CLASS 2>/dev/null | sed -n 's/.*= "\([^"]*\)".*/\1/p') ;;
        --pid)
            [ "$(xprop -id "$id" _NET_WM_PID 2>/dev/null | sed -n 's/.* = //p')" = "$2" ] || return 1
            shift 2
            continue
            ;;
        *) return 1 ;;
        esac
        grep -Eiq -- "$2" <<<"$value" || return 1
        shift 2
    done
    return 0
}

# Waits up to 10 seconds for a visible top-level window titled exactly $1 other than $2
# (none or empty: any), while process $3 (where given: the program that is to show it)
# runs; prints the window.
wait_for_title() {
    wait_until 10 title_shown "$1" "${2:-none}" "${3:-}" || fail "no window titled $1 appeared"
    echo "$title_window"
}

# Whether a window titled $1 other than $2 is shown (sets `title_window`); fails if process
# $3 (where given) has ended.
title_shown() {
    local found
    for found in $(visible_windows --name "^$1\$"); do
        if [ "$found" != "$2" ]; then
            title_window=$found
            return 0
        fi
    done
    [ -z "$3" ] || kill -0 "$3" 2>/dev/null || fail "the program ended before a window titled $1 showed"
    return 1
}

# Starts an X server on a display of its own and sets DISPLAY to it; sets `server` to its
# id: start_x_server NAME COMMAND ARGS... (the server's log is $work/NAME.log).
# Servers that each pick the first free display at the same moment (-displayfd alone) can
# take each other's listening socket, so the tests choose the number themselves, from
# x_display_first to x_display_last, starting at a random one: a number is tried only
# while this script holds its lock file (kept open until the script ends, so that no
# other test takes it meanwhile) and no server's own lock file names it; a server that
# cannot take it all the same (one that picked it by itself) is tried on the next one.
# (From 900 on, the command-line tests look for displays where no server listens.)
x_display_first=200
x_display_last=899
start_x_server() {
    local name=$1
    shift
    local span=$((x_display_last - x_display_first + 1))
    local offset=$((RANDOM % span)) tries=0 number lock fd
    while [ "$tries" -lt 40 ]; do
        number=$((x_display_first + (offset + tries * 7) % span))
        tries=$((tries + 1))
        [ -e "/tmp/.X$number-lock" ] && continue
        lock="/tmp/plimora-x-display-$number.lock"
        # (A bare exec with 2>/dev/null would silence standard error for the whole script.)
        { exec {fd}>>"$lock"; } 2>/dev/null || continue
        if ! flock -n "$fd"; then
            exec {fd}>&-
            continue
        fi
        [ -e "/tmp/.X$number-lock" ] && continue # the lock stays held: a display in use
        : >"$work/$name.display"
        "$@" ":$number" -displayfd 1 >"$work/$name.display" 2>"$work/$name.log" &
        server=$!
        started+=("$server")
        for _ in $(seq 200); do
            [ -s "$work/$name.display" ] && break
            kill -0 "$server" 2>/dev/null || break
            sleep 0.05
        done
        if [ -s "$work/$name.display" ]; then
            export DISPLAY=":$number"
            return 0
        fi
        kill "$server" 2>/dev/null || true
        wait "$server" 2>/dev/null || true
    done
    fail "$name did not start: $(cat "$work/$name.log" 2>/dev/null)"
}

host_screen=${xvfb_screen:-1024x768x24}
[ -n "${nested_screens:-}" ] && host_screen=2048x1536x24
# -noreset: a desktop's X server keeps its session's clients and does not start afresh
# between two programs; a bare one does whenever its last client disconnects (a saver
# ending, an xdotool command), and the next saver would meet a server in its reset.
if [ "${x_server:-}" = xorg ]; then
    [ "$(id -u)" = 0 ] || { echo "SKIP: the X.Org server runs as root only"; exit 77; }
    IFS=x read -r width height depth <<<"$host_screen"
    cat >"$work/xorg.conf" <<EOF
Section "ServerFlags"
    Option "AutoAddDevices" "false"
    Option "DontVTSwitch" "true"
EndSection
Section "Device"
    Identifier "dummy"
    Driver "dummy"
    VideoRam 64000
EndSection
Section "Screen"
    Identifier "screen"
    Device "dummy"
    DefaultDepth $depth
    SubSection "Display"
        Depth $depth
        Virtual $width $height
    EndSubSection
EndSection
EOF
    start_x_server Xorg Xorg -config "$work/xorg.conf" -logfile "$work/Xorg.server.log" \
        -noreset -nolisten tcp -novtswitch -sharevts
else
    # shellcheck disable=SC2086 # the options are words
    start_x_server Xvfb Xvfb -noreset -screen 0 "$host_screen" -nolisten tcp ${xvfb_options:-}
fi
xvfb=$server
if [ -n "${nested_screens:-}" ]; then
    xephyr_screens=()
    for screen in $nested_screens; do
        xephyr_screens+=(-screen "$screen")
    done
    # -noreset: the server would start afresh (the pointer back in the middle) whenever
    # its last client, an xdotool command among them, disconnects.
    # shellcheck disable=SC2086 # the options are words
    start_x_server Xephyr Xephyr -noreset ${xephyr_options:-+xinerama} "${xephyr_screens[@]}" -nolisten tcp
fi
unset WAYLAND_DISPLAY
export QT_QPA_PLATFORM=xcb
export XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run"
mkdir -p "$XDG_CONFIG_HOME/plimora" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
profile="$XDG_CONFIG_HOME/plimora/control.ini"

# Starts openbox, a real window manager that places, frames and stacks the windows itself
# as on a user's desktop, and waits up to 10 seconds until it manages the screen.
start_window_manager() {
    openbox >"$work/openbox.log" 2>&1 &
    started+=($!)
    wait_until 10 manages_screen || fail "the window manager did not start: $(cat "$work/openbox.log")"
}
manages_screen() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }

# Starts `$quenva /s` (with the environment of the call: `VAR=value start_saver`) and waits
# up to 20 seconds until its window shows, then until it has the keyboard focus; sets
# `saver` (its id) and `window`.
start_saver() {
    "$quenva" /s >"$work/saver.log" 2>&1 &
    saver=$!
    started+=("$saver")
    wait_until 20 saver_shown || fail "no saver window appeared"
    # Keys typed before the window has the keyboard would reach nothing, which a loaded
    # machine makes likely within the first few hundred milliseconds.
    wait_for_focus "$window"
}

# The visible windows of process $1 and of the processes it started: on an X server
# `quenva /s` is the locker, and its windows but the black cover are its drawing's.
windows_of() {
    local pid
    for pid in "$1" $(pgrep -P "$1" 2>/dev/null || true); do
        visible_windows --pid "$pid"
    done
}

# Sets X, Y, WIDTH and HEIGHT to window $1's place on the screen (its absolute corner,
# wherever it lies in the tree: the saver's windows lie inside the locker's cover, where
# xdotool's getwindowgeometry counts their place twice); false for no such window.
window_geometry() {
    local info
    info=$(xwininfo -id "$1" 2>/dev/null) || return 1
    X=$(sed -n 's/^ *Absolute upper-left X: *//p' <<<"$info")
    Y=$(sed -n 's/^ *Absolute upper-left Y: *//p' <<<"$info")
    WIDTH=$(sed -n 's/^ *Width: *//p' <<<"$info")
    HEIGHT=$(sed -n 's/^ *Height: *//p' <<<"$info")
}

# Whether a window of the saver's is shown (sets `window`); fails if the saver has ended.
saver_shown() {
    window=$(windows_of "$saver" | head -n 1)
    [ -n "$window" ] && return 0
    running || fail "the saver ended before it showed: $(cat "$work/saver.log")"
    return 1
}

# Waits up to 10 seconds until the screen (the rectangle $2...: X Y WIDTH HEIGHT) shows at
# least $1 colours to screen probe `probe`; leaves the last count in `colours`.
await_colours() {
    local least=$1
    shift
    colours=0
    poll_interval=0.1 wait_until 10 shows_colours "$least" "$@" ||
        fail "the screen${1:+ (the part $*)} shows only $colours colours"
}
shows_colours() {
    local least=$1
    shift
    read -r _ _ colours _ < <("$probe" "$@")
    [ "$colours" -ge "$least" ]
}

# The lines of PLIMORA_PRESENT_STATS in log $1 from line $2 on, each checked to read
# "present: cpu, N frames, B bytes" with every frame the whole $3 x $4 window of 4-byte
# pixels; prints each N, or "bad: " and the line.
present_counts() {
    tail -n +"$2" "$1" | awk -v frame=$(($3 * $4 * 4)) '/^present: / {
        ok = $0 ~ /^present: cpu, [0-9]+ frames, [0-9]+ bytes$/ && $5 == $3 * frame
        print ok ? $3 : "bad: " $0 }'
}

# Whether the screen (the rectangle $1...: X Y WIDTH HEIGHT) flows: screen probe `probe`
# sees it change within a second and a half, looked at again and again meanwhile (a loaded
# machine may hold the X server back for a look or two).
screen_flows() {
    local first
    read -r _ _ _ first < <("$probe" "$@")
    wait_until 1.5 screen_differs "$first" "$@"
}
# Whether the screen (the rectangle $2...) differs from the hash $1.
screen_differs() {
    local first=$1 next
    shift
    read -r _ _ _ next < <("$probe" "$@")
    [ "$next" != "$first" ]
}

# Waits up to 10 seconds until log $1 holds $5 lines of present counts from line $2 on
# (frames of $3 x $4).
await_present_counts() {
    poll_interval=0.1 wait_until 10 has_present_counts "$@" || fail "fewer than $5 lines of present counts"
}
has_present_counts() { [ "$(present_counts "$1" "$2" "$3" "$4" | wc -l)" -ge "$5" ]; }

# Waits up to 10 seconds until log $1 holds $3 lines of present counts from presenter $2.
await_present_lines() {
    poll_interval=0.1 wait_until 10 has_present_lines "$@" ||
        fail "fewer than $3 lines of present counts from the $2 presenter"
}
has_present_lines() { [ "$(grep -c "^present: $2, " "$1")" -ge "$3" ]; }
