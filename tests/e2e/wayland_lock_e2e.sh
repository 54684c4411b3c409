#!/usr/bin/env bash
# The saver's lock on a Wayland compositor, natively, under a headless compositor of its
# own run as an unprivileged user, with keys from wtype and the pointer through wayvnc:
#   wayland_lock_e2e.sh COMPOSITOR SCENARIO QUENVA PICTURE_PROBE PROTECT_PROFILE RFB_INPUT
# COMPOSITOR is sway (sway.sh) or phoc (phoc.sh); both offer the layer shell and the input
# inhibitor, which the saver locks with there.
#   protected    two outputs (on sway), the pointer over the second, protection on: another
#                program's new window, the compositor's own keys (sway: a launcher, the
#                full-screen toggle, a workspace switch, close) and an output plugged in
#                show nothing of the desktop; the keys raise the prompt, drawn on the
#                pointer's output only; a wrong password brings the notice there; only the
#                right password ends the saver, and then the desktop shows
#   unprotected  a key ends the saver, and the desktop shows
#   fallback     with the lock protocols left unused (PLIMORA_WAYLAND_LOCK=none), as on a
#                compositor that offers neither, and protection on: the saver says in one
#                line that the desktop lets no program lock the screen, the compositor's
#                launcher key does nothing while the saver's window has the keyboard
#                (its shortcuts are inhibited), and the right password ends the saver
#   detached     "quenva /s -f" ends with 0 once the overlays cover every output, the saver
#                going on; a second one then ends at once; a key ends the saver
# A headless phoc has no seat (it makes one for its first input device, and there is none),
# so nothing can type or point there: under phoc, "protected" checks what needs no input
# (both outputs covered, another program's new window covered) and "unprotected" is
# skipped.
set -euo pipefail

compositor=$1
scenario=$2
fail_label="$compositor $scenario" fail_log=saver.log log_prefix=saver
sway_copy="$3 $5 $6"
picture_probe=$4
case $compositor in
sway) source "$(dirname "$0")/sway.sh" ;;
phoc) source "$(dirname "$0")/phoc.sh" ;;
*)
    echo "unknown compositor $compositor" >&2
    exit 2
    ;;
esac
quenva=$(copied "$3")
protect=$(copied "$5")
rfb_input=$(copied "$6")

# The face of the dialogs (the prompt, the notice, the configuration's), which the saver's
# palette never shows.
dialog_face=efefef

# Prints how many pixels of output $1 show the dialogs' face.
face_pixels() {
    shot face "$1"
    "$picture_probe" --count "$dialog_face" "$work/face.ppm" | awk '{ print $5 }'
}
# Whether output $1 shows a dialog (at least $2 pixels of its face), or with $2 0 none.
shows_dialog() {
    local n
    n=$(face_pixels "$1")
    if [ "$2" = 0 ]; then [ "$n" = 0 ]; else [ "$n" -ge "$2" ]; fi
}
# Whether the desktop shows on output $1: its background does.
desktop_shows() {
    local w h colours hash bare
    shot shows "$1"
    read -r w h colours hash bare < <(picture shows)
    [ "$bare" -gt 0 ]
}
# Whether the program of client $1 (started with WAYLAND_DEBUG=client) has put a buffer on
# its window after the compositor configured it: the window is shown, as far as the
# program can make it.
other_window_mapped() {
    grep -q 'xdg_surface@[0-9]*\.ack_configure' "$work/other.log" &&
        grep -q 'wl_surface@[0-9]*\.attach(wl_buffer@' "$work/other.log"
}
# Every output hides the desktop, and none shows a dialog but $1 (with $2 pixels at least).
only_saver_shows() {
    local o
    desktop_hidden || return 1
    for o in "${outputs[@]}"; do
        if [ "$o" = "${1:-}" ]; then
            shows_dialog "$o" "$2" || return 1
        else
            shows_dialog "$o" 0 || return 1
        fi
    done
}

case $scenario in
protected)
    client "$protect" "$profile" secret || fail "cannot write the profile"
    if [ "$compositor" = sway ]; then
        add_output 800x600
        # The compositor's own keys, which work until the saver locks: a launcher that
        # leaves a witness, the full-screen toggle, a workspace switch, and close.
        witness=$work/run/launched
        sway_msg "bindsym Mod4+Return exec touch $witness" >/dev/null
        sway_msg 'bindsym Mod4+f fullscreen toggle' >/dev/null
        sway_msg 'bindsym Mod4+2 workspace 2' >/dev/null
        sway_msg 'bindsym Mod4+Shift+q kill' >/dev/null
        type_keys "" -M logo -k Return -m logo
        retry 100 test -e "$witness" || fail "the launcher key does nothing even without the saver"
        rm -f "$witness"
    fi
    pointed=${outputs[${#outputs[@]} - 1]}
    if [ "$compositor" = sway ]; then
        start_pointer "$pointed"
        pointer move 300 200
    fi
    start_saver
    for o in "${outputs[@]}"; do
        wait_covered "$o"
    done
    # Another program's new window (the configuration dialog) is covered.
    start_client other env QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=client "$quenva" /c
    other=$client_pid
    retry 200 other_window_mapped || fail "the other program showed no window"
    only_saver_shows || fail "another program's window shows through the lock"
    if [ "$compositor" = phoc ]; then
        echo "phoc: ${#outputs[@]} outputs locked against another program's new window"
        exit 0
    fi
    if [ "$compositor" = sway ]; then
        type_keys "" -M logo -k Return -m logo
        type_keys "" -M logo -k f -m logo
        type_keys "" -M logo -k 2 -m logo
        type_keys "" -M logo -M shift -k q -m shift -m logo
        [ ! -e "$witness" ] || fail "the compositor's launcher key went past the lock"
        kill -0 "$other" 2>/dev/null || fail "the compositor's close key closed another window"
    else
        type_keys a
    fi
    running || fail "the saver ended on a key with protection on"
    # The keys raised the prompt, on the pointer's output only.
    poll_interval=0.25 wait_until 10 only_saver_shows "$pointed" 20000 ||
        fail "the prompt is not shown on $pointed alone"
    if [ "$compositor" = sway ]; then
        add_output 640x480
        poll_interval=0.25 wait_until 10 only_saver_shows "$pointed" 20000 ||
            fail "the output plugged in shows the desktop, or the prompt moved"
        covers "${outputs[2]}" || fail "the output plugged in shows no picture: $covered_detail"
        covers "${outputs[0]}" || fail "${outputs[0]} lost its picture: $covered_detail"
    fi
    # A wrong password brings the notice, over the prompt, and the saver goes on.
    before=$(face_pixels "$pointed")
    type_keys wrong -k Return
    poll_interval=0.25 wait_until 10 only_saver_shows "$pointed" 20000 ||
        fail "the notice is not shown on $pointed alone"
    running || fail "a wrong password ended the saver"
    type_keys "" -k Return # dismisses the notice, which ends the prompt too
    poll_interval=0.25 wait_until 10 only_saver_shows || fail "a dialog stays after the notice"
    type_keys asecret -k Return
    await_exit "$saver" 10
    [ "$code" = 0 ] || fail "exit code $code after the right password"
    retry 100 desktop_shows "${outputs[0]}" || fail "the desktop does not show after the saver"
    echo "$compositor: ${#outputs[@]} outputs locked against a new window, the compositor's" \
        "keys and a new output; prompt ($before pixels) and notice on $pointed only;" \
        "the right password ended it"
    ;;
fallback)
    client "$protect" "$profile" secret || fail "cannot write the profile"
    witness=$work/run/launched
    sway_msg "bindsym Mod4+Return exec touch $witness" >/dev/null
    type_keys "" -M logo -k Return -m logo
    retry 100 test -e "$witness" || fail "the launcher key does nothing even without the saver"
    rm -f "$witness"
    start_saver PLIMORA_WAYLAND_LOCK=none
    wait_covered "${outputs[0]}"
    said_no_lock() { grep -q 'this desktop lets no program lock the screen' "$work/saver.log"; }
    retry 100 said_no_lock || fail "the saver did not say that the screen is not locked"
    [ "$(grep -c 'lets no program lock' "$work/saver.log")" = 1 ] || fail "the line was said more than once"
    type_keys "" -M logo -k Return -m logo
    type_keys secret -k Return
    await_exit "$saver" 10
    [ "$code" = 0 ] || fail "exit code $code after the right password"
    [ ! -e "$witness" ] || fail "the compositor's launcher key went past the saver's window"
    echo "$compositor: no lock offered: the saver said so once, the launcher key was inhibited"
    ;;
detached)
    add_output 800x600
    detached_start() { client timeout 20 "$quenva" /s -f >>"$work/saver.log" 2>&1; }
    detached_start || fail "the detached start ended with $?"
    desktop_hidden || fail "the detached start returned before the saver covered the outputs"
    # The savers of this session (its runtime folder), which this script did not start.
    session_savers() {
        local p
        for p in $(pgrep -x quenva || true); do
            grep -qz "^XDG_RUNTIME_DIR=$work/run\$" "/proc/$p/environ" 2>/dev/null && echo "$p" || true
        done
    }
    saver=$(session_savers)
    [ -n "$saver" ] || fail "no saver runs after the detached start"
    detached_start || fail "the second detached start ended with $?"
    [ "$(session_savers)" = "$saver" ] || fail "the second detached start left a saver of its own"
    type_keys "" -k Escape
    gone() { ! kill -0 "$saver" 2>/dev/null; } # not this script's child
    retry 200 gone || fail "a key did not end the detached saver"
    retry 100 desktop_shows "${outputs[0]}" || fail "the desktop does not show after the saver"
    echo "$compositor: the detached start returned once both outputs were covered; a key ended it"
    ;;
unprotected)
    if [ "$compositor" = phoc ]; then
        echo "SKIP ($fail_label): a headless phoc has no seat to type on" >&2
        exit 77
    fi
    start_saver
    wait_covered "${outputs[0]}"
    type_keys "" -k Escape
    await_exit "$saver" 10
    [ "$code" = 0 ] || fail "exit code $code after a key"
    retry 100 desktop_shows "${outputs[0]}" || fail "the desktop does not show after the saver"
    echo "$compositor: without protection a key ended the saver; the desktop shows"
    ;;
*)
    fail "unknown scenario"
    ;;
esac
