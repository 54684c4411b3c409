#!/usr/bin/env bash
# One end-to-end scenario of the saver in a Wayland session, under a headless sway of its
# own (sway.sh), with keys from wtype and the pointer through wayvnc:
#   wayland_e2e.sh SCENARIO QUENVA PICTURE_PROBE PROTECT_PROFILE RFB_INPUT HOLD_GRAB
# The xwayland_ scenarios run the saver through XWayland (QT_QPA_PLATFORM=xcb), the
# native_ ones as a Wayland client (QT_QPA_PLATFORM=wayland), as a desktop would.
set -euo pipefail

scenario=$1
fail_label=$scenario fail_log=saver.log log_prefix=saver
sway_copy="$2 $4 $5 $6"
picture_probe=$3
# shellcheck source=tests/e2e/sway.sh
source "$(dirname "$0")/sway.sh"
quenva=$(copied "$2")
protect=$(copied "$4")
rfb_input=$(copied "$5")
hold_grab=$(copied "$6")

case $scenario in
xwayland_*) platform=xcb ;;
*) platform=wayland ;;
esac

saver=""

protect_on() { client "$protect" "$profile" secret || fail "cannot write the profile"; }

# The X windows of the prompt and its notice ("Tresk") shown through XWayland.
tresk_windows() { client xdotool search --onlyvisible --name '^Tresk$' 2>/dev/null || true; }
# Whether $1 of them are shown, counted anew at each call (for `retry`, which runs the same
# words each time: a "$(...)" among them would be counted once, before the first try).
tresk_shown() { [ "$(tresk_windows | wc -l)" = "$1" ]; }

# Waits until the password prompt ("Tresk") has the keyboard: natively a window of the
# saver's other than the full-screen one, through XWayland the X window of that title.
wait_for_prompt() {
    local prompt
    for _ in $(seq 200); do
        if [ "$platform" = wayland ]; then
            windows "$saver" | awk '$4 == 0 && $2 == "true" { found = 1 } END { exit !found }' &&
                return 0
        else
            prompt=$(tresk_windows | head -n 1)
            [ -n "$prompt" ] && x_grabbed && return 0
        fi
        sleep 0.05
    done
    fail "no prompt took the keyboard: $(windows)"
}

# Through XWayland, with the prompt up: a wrong password brings the notice, and Enter
# takes the notice and the prompt away.
wrong_password() {
    type_keys wrong -k Return
    retry 100 tresk_shown 2 || fail "no notice after a wrong password"
    type_keys "" -k Return
    retry 100 tresk_shown 0 || fail "the notice and the prompt did not go on Enter"
}

# The lines of the saver's standard error that come from paths a Wayland session does not
# have: the pointer grab and warp of X11.
x11_only_lines() { grep -E 'grabbing the mouse|cursor position|xcb' "$work/saver.log" || true; }

case $scenario in
xwayland_covers | native_covers)
    # The saver covers the output with its pattern, which flows; a key ends it with 0.
    start_saver
    wait_covered
    flows || fail "the picture does not flow"
    read -r _ _ colours _ < <(picture cover)
    running || fail "the saver ended by itself"
    type_keys "" -k Escape
    await_exit "$saver" 10
    [ "$code" = 0 ] || fail "exit code $code after a key"
    echo "$platform: covered the ${sway_size} output with $colours colours, flowing; a key ended it"
    ;;
xwayland_password)
    # With protection on a key raises the prompt, which takes the keyboard; a wrong password
    # brings the notice and leaves the saver running; the pointer raises the prompt again,
    # and the right password ends the saver.
    protect_on
    start_pointer
    pointer move 100 100
    start_saver
    type_keys a
    wait_for_prompt
    wrong_password
    running || fail "a wrong password ended the saver"
    # Twice, apart: the first movement may only take the reference.
    pointer move 300 300 sleep 300 move 400 400
    wait_for_prompt
    type_keys secret -k Return
    await_exit "$saver" 10
    [ "$code" = 0 ] || fail "after the right password: $code"
    echo "$platform: the prompt took the keyboard; only the right password ended the saver"
    ;;
xwayland_prompt_again)
    # A key after the prompt was cancelled raises it again, as on X11, and so does a key
    # after the notice of a wrong password and the prompt went on Enter.
    protect_on
    start_saver
    type_keys a
    wait_for_prompt
    type_keys "" -k Escape
    retry 100 tresk_shown 0 || fail "the prompt did not go on Escape"
    type_keys b
    wait_for_prompt
    wrong_password
    type_keys c
    wait_for_prompt
    type_keys secret -k Return
    await_exit "$saver" 10
    [ "$code" = 0 ] || fail "after the right password: $code"
    echo "$platform: a key raised the prompt again after Escape and after the notice;" \
        "the password ended the saver"
    ;;
xwayland_pointer)
    # A movement of the pointer ends the saver. (Whether a movement of a pixel or two keeps
    # it depends here on where XWayland thinks the pointer was when the saver's window came
    # under it: XWayland learns the pointer's place only when it enters one of its windows.
    # X11's test measures the threshold.)
    start_pointer
    pointer move 500 400
    start_saver
    sleep 0.5 # time for the saver to end by itself, which it must not
    running || fail "the saver ended before the pointer moved"
    # Apart, so that the saver takes each one where it was (it reads the place anew).
    pointer move 501 400 sleep 500 move 520 420 sleep 500 move 560 460
    await_exit "$saver" 10
    [ "$code" = 0 ] || fail "after a movement of the pointer: $code"
    echo "$platform: a movement of the pointer ended the saver"
    ;;
native_two_outputs)
    # A second output right of the first: the saver covers both, and both flow.
    add_output 800x600
    start_saver
    wait_covered HEADLESS-1
    wait_covered "${outputs[1]}"
    flows HEADLESS-1 || fail "the picture on the first output does not flow"
    flows "${outputs[1]}" || fail "the picture on the second output does not flow"
    type_keys "" -k Escape
    await_exit "$saver" 10
    [ "$code" = 0 ] || fail "exit code $code after a key"
    echo "$platform: covered 1024x768 and 800x600, both flowing; a key ended it"
    ;;
native_output_added)
    # An output plugged in while the saver runs is covered too, and flows.
    start_saver
    wait_covered HEADLESS-1
    add_output 800x600
    wait_covered "${outputs[1]}"
    flows "${outputs[1]}" || fail "the picture on the output added does not flow"
    running || fail "the saver ended when an output was added"
    type_keys "" -k Escape
    await_exit "$saver" 10
    [ "$code" = 0 ] || fail "exit code $code after a key"
    echo "$platform: the 800x600 output plugged in was covered, flowing; a key ended it"
    ;;
native_password)
    # With the pointer over the saver, as on a desktop, the password typed right after the
    # key that raises the prompt reaches its field and ends the saver; nothing comes on
    # stderr from X11's pointer grab or warp.
    protect_on
    start_pointer
    pointer move 500 400
    start_saver
    # Time for the pointer's entry into the saver's window, which nothing shows, so that
    # the keys come with the pointer over the saver.
    sleep 0.5
    type_keys asecret -k Return
    await_exit "$saver" 10
    [ "$code" = 0 ] || fail "after a key and at once the right password: $code"
    [ -z "$(x11_only_lines)" ] || fail "X11's paths on stderr: $(x11_only_lines)"
    echo "$platform: the password typed at once after the key ended the saver"
    ;;
native_cursor_hidden)
    # The pointer over the saver. The compositor draws the cursor into every picture (it
    # has no cursor plane), so it is found as what moves with the pointer: the pointer 2
    # pixels aside (too little to end the saver) and back, a picture at each place; what
    # the middle one shows where the two others agree is the cursor. A drawing tick a
    # second keeps the picture still meanwhile.
    printf '[ScreenSaver.Tresk]\nSpeedGroupSize=1000\nSpeedInterval=1000\n' >"$profile"
    start_pointer
    pointer move 501 400
    start_saver
    pointer move 501 400 # the first movement over the saver: the reference
    sleep 1 # time for the saver to take it and hide the cursor, which the pictures then look for
    for _ in 1 2 3; do
        shot at-1
        pointer move 503 400
        shot aside
        pointer move 501 400
        shot at-2
        read -r _ _ _ _ moved < <("$picture_probe" --changed "$work/at-1.ppm" "$work/at-2.ppm" \
            "$work/aside.ppm" 480 380 48 48)
        [ "$moved" -le 3 ] || fail "the cursor shows over the saver ($moved pixels move with it)"
    done
    running || fail "the pointer's 2 pixels ended the saver"
    type_keys "" -k Escape
    await_exit "$saver" 10
    [ "$code" = 0 ] || fail "exit code $code after a key"
    echo "$platform: no cursor over the saver"
    ;;
native_config_floats)
    # The configuration dialog has a fixed size: through XWayland and natively it floats
    # at the same size, centred on the output rather than tiled over it.
    dialog_size() { # the platform: prints "FLOATING WIDTH HEIGHT" of the dialog
        start_client "config-$1" env QT_QPA_PLATFORM="$1" "$quenva" /c
        local pid=$client_pid found=""
        for _ in $(seq 200); do
            found=$(windows "$pid" | head -n 1)
            [ -n "$found" ] && break
            sleep 0.05
        done
        [ -n "$found" ] || fail "no configuration dialog ($1) appeared"
        # Where the dialog lies half a second after it appeared is what is looked at: sway
        # may lay a new window out before it has read its size limits.
        sleep 0.5
        windows "$pid" | head -n 1 | awk '{ print $3, $7, $8 }'
        kill "$pid"
        wait "$pid" 2>/dev/null || true
    }
    read -r floating width height < <(dialog_size xcb)
    [ "$floating" = true ] || fail "the dialog is tiled through XWayland"
    read -r native_floating native_width native_height < <(dialog_size wayland)
    [ "$native_floating" = true ] ||
        fail "the dialog is tiled natively, at ${native_width}x$native_height"
    [ "$native_width" = "$width" ] && [ "$native_height" = "$height" ] ||
        fail "the dialog is ${native_width}x$native_height natively, ${width}x$height through XWayland"
    echo "$platform: the configuration dialog floats at ${width}x$height"
    ;;
swayidle)
    # The README's swayidle line, with an idle time of 2 seconds and no locker after the saver:
    # swayidle starts the saver after the idle time, and a key ends it.
    # (The program under test was copied as $work/bin/quenva; Qt picks the platform, as it
    # would in the session.)
    begin=$(date +%s%N)
    start_client swayidle env -u QT_QPA_PLATFORM PATH="$work/bin:$PATH" swayidle -w timeout 2 'quenva /s'
    # The saver of this session (its runtime folder), which covers the desktop with its
    # lock's surfaces, no window of sway's tree.
    session_saver() {
        local p
        for p in $(pgrep -x quenva || true); do
            grep -qz "^XDG_RUNTIME_DIR=$work/run\$" "/proc/$p/environ" 2>/dev/null && echo "$p" || true
        done | head -n 1
    }
    found=""
    for _ in $(seq 200); do
        found=$(session_saver)
        [ -n "$found" ] && desktop_hidden && break
        sleep 0.05
    done
    [ -n "$found" ] || fail "swayidle started no saver: $(cat "$work/swayidle.log")"
    took=$((($(date +%s%N) - begin) / 1000000))
    [ "$took" -ge 1900 ] || fail "the saver started after $took ms, before the idle time"
    saver=$found
    wait_covered
    type_keys "" -k Escape
    gone() { ! kill -0 "$saver" 2>/dev/null; } # swayidle's child, not this script's
    retry 200 gone || fail "the saver did not end on a key"
    echo "swayidle started the saver after $took ms; a key ended it"
    ;;
*)
    fail "unknown scenario"
    ;;
esac
