#!/usr/bin/env bash
# End to end, details of the dialogs with real X input:
#   dialog_details_e2e.sh SCENARIO QUENVA [PROTECT_PROFILE]
#   sub_dialogs_centred  under a window manager: "Palette..." and "Spinning Rate..." open
#                        their dialogs with the frame centred over the configuration
#                        dialog's frame, to a pixel or two
#   notice_alt_f4        the saver with protection on: Alt+F4 leaves the prompt up (its
#                        Close is greyed), closes the wrong-password notice (its Close is
#                        enabled) as dismissing it does, and the saver goes on until the
#                        right password
# The X server picks a free display itself; the profile lives in a temporary folder;
# whatever this starts is stopped when it ends, and every wait is bounded.
set -euo pipefail

scenario=$1
quenva=$2
protect=${3:-}

fail_label=dialog_details_$scenario fail_log=quenva.log log_prefix=quenva
# shellcheck source=tests/e2e/xserver.sh
source "$(dirname "$0")/xserver.sh"

pid=""
start_quenva() {
    "$quenva" "$@" >"$work/quenva.log" 2>&1 &
    pid=$!
    started+=("$pid")
}

# The visible windows titled exactly $1, one a line.
titled() { visible_windows --name "^$1\$"; }

# Sets `found` to a visible window titled exactly $1 other than $2.
find_titled() {
    found=$(titled "$1" | grep -vx "${2:-none}" | head -n 1 || true)
    [ -n "$found" ]
}

# Waits up to 10 seconds for a visible window titled exactly $1 other than $2; sets `found`.
await_titled() {
    retry 200 find_titled "$1" "${2:-}" || fail "no window titled $1 appeared"
}

# Whether no window titled exactly $1 is visible but $2.
none_titled() { ! find_titled "$@"; }

# Waits up to 10 seconds until no window titled exactly $1 is visible but $2.
await_gone() {
    retry 200 none_titled "$1" "${2:-}" || fail "the window titled $1 stayed"
}

# Window $1's frame on the screen, the window manager's frame included: "X Y W H".
frame_of() {
    local x y w h left right top bottom
    read -r x y w h < <(xwininfo -id "$1" | awk '/Absolute upper-left X/ {x = $4}
        /Absolute upper-left Y/ {y = $4} /Width:/ {w = $2} /Height:/ {h = $2}
        END {print x, y, w, h}')
    read -r left right top bottom < <(xprop -id "$1" _NET_FRAME_EXTENTS |
        sed -n 's/.* = //p' | tr -d ,)
    echo $((x - ${left:-0})) $((y - ${top:-0})) $((w + ${left:-0} + ${right:-0})) \
        $((h + ${top:-0} + ${bottom:-0}))
}

# Whether window $1 is framed by the window manager yet.
framed() { xprop -id "$1" _NET_FRAME_EXTENTS | grep -q ' = '; }

case $scenario in
sub_dialogs_centred)
    start_window_manager
    start_quenva /c
    await_titled Plimora
    dialog=$found
    retry 200 framed "$dialog" || fail "the window manager never framed the dialog"
    wait_for_focus "$dialog"
    read -r dw dh < <(xwininfo -id "$dialog" | awk '/Width:/ {w = $2} /Height:/ {h = $2}
        END {print w, h}')
    # "Palette..." at 4,144 (49 x 14 dialog units), "Spinning Rate..." at 59,144 (62 x 14);
    # the dialog is 190 x 212 units.
    for button in "28 151 Custom Color Palette" "90 151 Spinning Rate"; do
        read -r ux uy title <<<"$button"
        wait_for_focus "$dialog"
        xdotool mousemove --window "$dialog" $((dw * ux / 190)) $((dh * uy / 212)) click 1
        await_titled "$title"
        sub=$found
        retry 200 framed "$sub" || fail "the window manager never framed $title"
        read -r ox oy ow oh < <(frame_of "$dialog")
        read -r sx sy sw sh < <(frame_of "$sub")
        across=$(((sx + sw / 2) - (ox + ow / 2)))
        down=$(((sy + sh / 2) - (oy + oh / 2)))
        { [ "${across#-}" -le 2 ] && [ "${down#-}" -le 2 ]; } ||
            fail "$title ($sx,$sy ${sw}x$sh) is $across px across and $down px down from the centre of the configuration dialog ($ox,$oy ${ow}x$oh)"
        echo "$title: frame $sx,$sy ${sw}x$sh over $ox,$oy ${ow}x$oh, off by $across,$down"
        xdotool windowactivate --sync "$sub" 2>/dev/null || true
        wait_for_focus "$sub"
        xdotool key --delay 50 Escape
        await_gone "$title"
    done
    xdotool windowactivate --sync "$dialog" 2>/dev/null || true
    wait_for_focus "$dialog"
    xdotool key --delay 50 Escape
    await_exit "$pid" 10
    [ "$code" = 1 ] || fail "exit code $code, not 1"
    echo "sub_dialogs_centred: both dialogs opened centred over the configuration dialog"
    ;;
notice_alt_f4)
    "$protect" "$profile" secret || fail "cannot write the profile"
    start_quenva /s
    saver_window() { found=$(windows_of "$pid" | head -n 1); [ -n "$found" ]; }
    retry 400 saver_window || fail "no saver window appeared"
    wait_for_focus "$found"
    xdotool key a
    await_titled Tresk
    prompt=$found
    wait_for_focus "$prompt"
    # The keys after Alt+F4 are taken after it: had it closed the prompt, they would go to
    # a prompt of their own.
    xdotool key alt+F4
    xdotool type --delay 20 wrong
    xdotool key Return
    await_titled Tresk "$prompt"
    notice=$found
    [ -n "$(titled Tresk | grep -x "$prompt" || true)" ] || fail "Alt+F4 closed the prompt"
    kill -0 "$pid" 2>/dev/null || fail "Alt+F4 on the prompt ended the saver"
    wait_for_focus "$notice"
    xdotool key alt+F4
    await_gone Tresk
    kill -0 "$pid" 2>/dev/null || fail "Alt+F4 on the notice ended the saver"
    xdotool key b
    await_titled Tresk
    wait_for_focus "$found"
    xdotool type --delay 20 secret
    xdotool key Return
    await_exit "$pid" 10
    [ "$code" = 0 ] || fail "after the right password: $code"
    echo "notice_alt_f4: Alt+F4 left the prompt up and closed the notice; the saver went on"
    ;;
*)
    fail "no scenario $scenario"
    ;;
esac
