#!/usr/bin/env bash
# End to end, the dialogs' keys, frames and places with real X input:
#   dialogs_e2e.sh SCENARIO QUENVA
#   enter_on_cancel  with the focus on Cancel, Enter cancels: the profile stays byte for
#                    byte as it was, though a field and a check box were changed
#   set_password     under a window manager: Alt+P checks "Password Protected", Alt+S
#                    then presses "Set Password..." and the "Change Password" dialog opens
#   fixed_size       under a window manager: the warning box, the configuration dialog
#                    and the change-password dialog each have a fixed size (their size
#                    hints' minimum and maximum are their size) and keep it when another
#                    client asks the window manager to resize them
#   warning_centred  under a window manager: the warning box that the configuration
#                    dialog shows as it opens is centred across the dialog
#   help_beside      under a window manager: "?" opens the help window titled
#                    "Plimora Help" (once), level with the dialog and just to its right
# The X server picks a free display itself; the profile lives in a temporary folder;
# whatever this starts is stopped when it ends, and every wait is bounded.
set -euo pipefail

scenario=$1
quenva=$2

fail_label=dialogs_$scenario fail_log=quenva.log log_prefix=quenva
# shellcheck source=tests/e2e/xserver.sh
source "$(dirname "$0")/xserver.sh"

size_of() {
    xdotool getwindowgeometry "$1" | sed -n 's/^ *Geometry: //p'
}

# Window $1's inside (without the window manager's frame) on the screen: "X Y W H".
inside_of() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4}
        /Width:/ {w = $2} /Height:/ {h = $2} END {print x, y, w, h}'
}

# Window $1 (named $2) has a fixed size: its size hints' minimum and maximum are its
# size, and a resize asked for by another client leaves it.
check_fixed() {
    local window=$1 name=$2 size hints
    size=$(size_of "$window")
    hints=$(xprop -id "$window" WM_NORMAL_HINTS)
    echo "$hints" | grep -q "minimum size: ${size/x/ by }\$" ||
        fail "$name ($size): no minimum size of its own size: $hints"
    echo "$hints" | grep -q "maximum size: ${size/x/ by }\$" ||
        fail "$name ($size): no maximum size of its own size: $hints"
    xdotool windowsize "$window" 200 100
    sleep 0.3 # time for the window manager to resize it, which it must not
    [ "$(size_of "$window")" = "$size" ] || fail "$name was resized from $size to $(size_of "$window")"
    if xprop -id "$window" _NET_WM_ALLOWED_ACTIONS | grep -qE 'ACTION_(RESIZE|MAXIMIZE)'; then
        fail "$name may be resized or maximised: $(xprop -id "$window" _NET_WM_ALLOWED_ACTIONS)"
    fi
}

run_configuration() {
    "$quenva" /c >"$work/quenva.log" 2>&1 &
    pid=$!
    started+=("$pid")
}

case $scenario in
enter_on_cancel)
    printf '[ScreenSaver.Tresk]\r\nXReps=4\r\n; kept as it is\r\n' >"$profile"
    cp "$profile" "$work/before.ini"
    run_configuration
    dialog=$(wait_for_title Plimora "" "$pid")
    focus "$dialog"
    xdotool type --delay 50 9         # into the first field
    xdotool key --delay 50 alt+r      # checks Randomize, which takes the focus
    xdotool key --delay 50 Tab Tab    # past OK to Cancel
    xdotool key --delay 50 Return
    await_exit "$pid" 10
    [ "$code" = 1 ] || fail "exit code $code, not 1"
    cmp -s "$profile" "$work/before.ini" || fail "the profile changed: $(cat -A "$profile")"
    echo "enter_on_cancel: Enter on the focused Cancel left the profile as it was"
    ;;
set_password)
    start_window_manager
    run_configuration
    dialog=$(wait_for_title Plimora "" "$pid")
    focus "$dialog"
    xdotool key --delay 50 alt+p alt+s
    change=$(wait_for_title 'Change Password' "" "$pid")
    focus "$change"
    xdotool type --delay 50 pw
    xdotool key --delay 50 Tab
    xdotool type --delay 50 pw
    xdotool key --delay 50 Return
    change_gone() { ! xdotool search --onlyvisible --name '^Change Password$' >/dev/null 2>&1; }
    wait_until 10 change_gone || true
    focus "$dialog"
    xdotool key --delay 50 Return # OK, where the focus went back
    await_exit "$pid" 10
    [ "$code" = 1 ] || fail "exit code $code, not 1"
    grep -q '^Password=.' "$profile" || fail "no password in the profile: $(cat "$profile")"
    grep -qx 'PWProtected=1' "$profile" || fail "PWProtected=1 not in the profile: $(cat "$profile")"
    echo "set_password: Alt+P then Alt+S opened Change Password, which set the password"
    ;;
fixed_size)
    start_window_manager
    # Without a palette the configuration dialog warns in a message box first.
    export PLIMORA_PALETTE_SIZE=0
    run_configuration
    box=$(wait_for_title 'Invalid Screen Mode' "" "$pid")
    check_fixed "$box" "the warning box"
    focus "$box"
    xdotool key --delay 50 Return
    dialog=$(wait_for_title Plimora "" "$pid")
    check_fixed "$dialog" "the configuration dialog"
    focus "$dialog"
    xdotool key --delay 50 alt+p alt+s
    change=$(wait_for_title 'Change Password' "" "$pid")
    check_fixed "$change" "the change-password dialog"
    focus "$change"
    xdotool key --delay 50 Escape
    focus "$dialog"
    xdotool key --delay 50 Escape
    await_exit "$pid" 10
    [ "$code" = 1 ] || fail "exit code $code, not 1"
    echo "fixed_size: the warning box and both dialogs kept their size"
    ;;
warning_centred)
    start_window_manager
    export PLIMORA_PALETTE_SIZE=0
    run_configuration
    box=$(wait_for_title 'Invalid Screen Mode' "" "$pid")
    read -r bx by bw bh <<<"$(inside_of "$box")"
    focus "$box"
    xdotool key --delay 50 Return
    dialog=$(wait_for_title Plimora "" "$pid")
    read -r dx dy dw dh <<<"$(inside_of "$dialog")"
    # Across, to a pixel. Down, the window manager frames the dialog only once it is
    # mapped, after the box, and may then move its inside down by its title bar.
    centre_gap=$(((bx + bw / 2) - (dx + dw / 2)))
    [ "${centre_gap#-}" -le 1 ] ||
        fail "the box ($bx,$by ${bw}x$bh) is $centre_gap px across from the dialog's centre ($dx,$dy ${dw}x$dh)"
    down_gap=$(((by + bh / 2) - (dy + dh / 2)))
    [ "${down_gap#-}" -le 40 ] ||
        fail "the box ($bx,$by ${bw}x$bh) is $down_gap px down from the dialog's centre ($dx,$dy ${dw}x$dh)"
    focus "$dialog"
    xdotool key --delay 50 Escape
    await_exit "$pid" 10
    echo "warning_centred: the warning box opened centred across the dialog"
    ;;
help_beside)
    start_window_manager
    run_configuration
    dialog=$(wait_for_title Plimora "" "$pid")
    read -r dx dy dw dh <<<"$(inside_of "$dialog")"
    # "?" at 172,193 (15 x 16 dialog units); a dialog unit is a quarter of the dialog's
    # width of 190 units across, an eighth of its height of 212 units down.
    xdotool mousemove --window "$dialog" $((dw * 179 / 190)) $((dh * 201 / 212)) click 1
    help=$(wait_for_title 'Plimora Help' "" "$pid")
    read -r hx hy _ _ <<<"$(inside_of "$help")"
    [ "$(xdotool getwindowname "$help")" = "Plimora Help" ] ||
        fail "the help window is titled $(xdotool getwindowname "$help")"
    gap=$((hx - (dx + dw)))
    { [ "$gap" -gt 0 ] && [ "$gap" -le 24 ]; } ||
        fail "the help window ($hx,$hy) is $gap px right of the dialog ($dx,$dy ${dw}x$dh)"
    [ "$hy" = "$dy" ] || fail "the help window's top ($hy) is not the dialog's ($dy)"
    focus "$help"
    xdotool key --delay 50 Escape
    focus "$dialog"
    xdotool key --delay 50 Escape
    await_exit "$pid" 10
    echo "help_beside: the help window opened titled once, level with the dialog, beside it"
    ;;
*)
    fail "no scenario $scenario"
    ;;
esac
