# Sourced by sway.sh and phoc.sh: the helpers that a Wayland end-to-end test uses under
# either compositor, over what those files set up (`work`, `client`, `as_user`,
# `picture_probe`, `background`, `fail`, `wait_until` of common.sh).
# shellcheck shell=bash

# A screenshot as PPM into $work/$1.ppm: of output $2, or of all outputs.
shot() {
    local file=$work/$1.ppm
    if [ -n "${2:-}" ]; then
        client grim -t ppm -o "$2" "$file"
    else
        client grim -t ppm "$file"
    fi
}

# Prints "WIDTH HEIGHT COLOURS HASH BACKGROUND" of screenshot $1 (the rectangle $2...).
picture() {
    local name=$1
    shift
    "$picture_probe" --count "$background" "$work/$name.ppm" "$@"
}

# Whether output $1 (all) is covered: the saver's picture, at least $2 colours, and not one
# pixel of the desktop's background.
covers() {
    local w h colours hash bare
    shot cover "${1:-}"
    read -r w h colours hash bare < <(picture cover)
    covered_detail="${w}x$h, $colours colours, $bare pixels of the desktop"
    [ "$bare" = 0 ] && [ "$colours" -ge "${2:-100}" ]
}

# Waits up to 15 seconds until the saver has drawn enough of its tile to cover output $1
# (all of them).
wait_covered() {
    poll_interval=0.25 wait_until 15 covers "${1:-}" ||
        fail "the saver does not cover ${1:-the outputs}: $covered_detail"
}

# Types text $1 with wtype (the lead delay lets the compositor see the virtual keyboard
# before the first key); more wtype arguments may follow, e.g. -k Return.
type_keys() {
    local text=$1
    shift
    if [ -n "$text" ]; then
        client wtype -s 300 -d 20 "$text" "$@"
    else
        client wtype -s 300 "$@"
    fi
}

# Starts wayvnc on output $1 (the first) on a UNIX socket, the pointer's way in.
start_pointer() {
    vnc_socket=$work/run/vnc.socket
    start_client wayvnc wayvnc -u -o "${1:-HEADLESS-1}" "$vnc_socket"
    retry 200 test -S "$vnc_socket" || fail "wayvnc did not start: $(cat "$work/wayvnc.log")"
}

# Pointer actions through wayvnc (rfb_input's: move X Y, click X Y, key KEYSYM, sleep MS).
pointer() { client "$rfb_input" "$vnc_socket" "$@" >/dev/null; }

# Whether no pixel of any output shows the desktop's background: the saver's lock covers
# them all (its surfaces are no windows of sway's tree).
desktop_hidden() {
    local w h colours hash bare
    shot hidden
    read -r w h colours hash bare < <(picture hidden)
    [ "$bare" = 0 ]
}
