#!/usr/bin/env bash
# The dialogs on an X server of 8 bits a pixel with a writable colour table (PseudoColor),
# where Qt's widgets paint nothing of their own: each dialog shows, drawn (its window's
# rectangle in many colours through the installed table, hardly any of it black), follows
# the keys and clicks it takes, and the program goes on to its end.
#   eight_bit_dialogs_e2e.sh SCENARIO QUENVA PALETTE_PROBE PROTECT_PROFILE FILL_COLOUR_TABLE
# Scenarios:
#   configuration  `quenva /c`: the warning box that opens first, the configuration
#                  dialog, "Palette...", "Spinning Rate..." (clicked), "Set Password..."
#                  (Alt+P, Alt+S), the help window ("?" clicked), an edit field's menu
#                  (a right-click); a typed number reaches the profile through OK
#   prompt         `quenva /s` with protection: a key raises the prompt "Tresk", drawn in
#                  the saver's fixed greys; a wrong password brings the notice, Enter
#                  takes it away, and the right password ends the saver with 0
#   full_table     another program holds every free entry of the screen's colour table:
#                  the configuration dialog is drawn all the same, in the nearest of the
#                  colours the table holds, and Escape ends it
set -euo pipefail

scenario=$1
quenva=$2
palette_probe=$3
protect=$4
fill_colour_table=$5

fail_label=eight_bit_dialogs_$scenario fail_log=quenva.log log_prefix=quenva
xvfb_screen=1024x768x8
# shellcheck source=tests/e2e/xserver.sh
source "$(dirname "$0")/xserver.sh"

start_quenva() {
    "$quenva" "$@" >"$work/quenva.log" 2>&1 &
    pid=$!
    started+=("$pid")
}

# Whether window $1's rectangle is drawn: at least 4 colours through the installed table
# and at most a tenth of it black (a window that nothing paints shows one colour, and one
# painted through a table that is not installed mostly black). Sets `codes_hash` to a hash
# of its codes.
drawn() {
    local colours black
    window_geometry "$1" || return 1
    read -r _ colours black codes_hash _ _ < <("$palette_probe" "$X" "$Y" "$WIDTH" "$HEIGHT")
    shown_colours=$colours shown_black=$black
    [ "$colours" -ge 4 ] && [ $((black * 10)) -le $((WIDTH * HEIGHT)) ]
}

# Waits up to 10 seconds until the window titled $1 is shown and drawn; sets `shown`.
await_drawn() {
    shown=$(wait_for_title "$1" "" "$pid")
    wait_until 10 drawn "$shown" ||
        fail "the window $1 shows $shown_colours colours, $shown_black pixels black of ${WIDTH}x$HEIGHT"
    kill -0 "$pid" 2>/dev/null || fail "the program ended as $1 showed"
    echo "$1: drawn in $shown_colours colours"
}

# The pictures that window $1 shows before an input, in `before`: a field's cursor blinks,
# so each look for 1.2 seconds (two of its half-second phases and more).
pictures_of() {
    before=()
    local end=$(($(now_us) + 1200000))
    while [ "$(now_us)" -lt "$end" ]; do
        drawn "$1" && [[ " ${before[*]} " != *" $codes_hash "* ]] && before+=("$codes_hash")
        sleep 0.1
    done
}

# Waits up to 10 seconds until window $1 shows a picture that it did not show before
# (pictures_of): it took the input just given ($2 says which).
await_change() {
    wait_until 10 changed "$1" || fail "$2: the window's picture did not change"
}
changed() { drawn "$1" && [[ " ${before[*]} " != *" $codes_hash "* ]]; }

# Waits up to 10 seconds until no window titled $1 is shown.
await_gone() {
    wait_until 10 title_gone "$1" || fail "the window $1 stayed"
    kill -0 "$pid" 2>/dev/null || fail "the program ended as $1 closed"
}
title_gone() { [ -z "$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null || true)" ]; }

# Whether the rectangle `beside` of the empty black screen shows a window drawn over it
# (at most a tenth of it black), or is all black again.
menu_drawn() {
    read -r _ shown_colours shown_black _ _ _ < <("$palette_probe" "${beside[@]}")
    [ $((shown_black * 10)) -le $((beside[2] * beside[3])) ]
}
menu_gone() { ! menu_drawn && [ "$shown_black" = $((beside[2] * beside[3])) ]; }

# Whether a key raised the prompt: a window titled Tresk shows, or else a key is pressed
# for the saver (which may not take keys yet as it starts).
prompt_raised() {
    title_shown Tresk none "$pid" && return 0
    xdotool key a
    return 1
}
# Whether the notice is drawn over the prompt: a second window titled Tresk.
notice_drawn() {
    local window
    for window in $(xdotool search --onlyvisible --name '^Tresk$' 2>/dev/null || true); do
        [ "$window" != "$prompt" ] && drawn "$window" && return 0
    done
    return 1
}
prompt_gone() { title_gone Tresk; }

# Clicks at X Y inside window $1.
click_in() {
    window_geometry "$1"
    xdotool mousemove $((X + $2)) $((Y + $3)) click "${4:-1}"
}

case $scenario in
configuration)
    # A display without a palette: the configuration opens with its warning box first.
    PLIMORA_PALETTE_SIZE=0 start_quenva /c
    await_drawn 'Invalid Screen Mode'
    focus "$shown"
    xdotool key Return
    await_gone 'Invalid Screen Mode'

    await_drawn Plimora
    dialog=$shown
    focus "$dialog"
    pictures_of "$dialog"
    xdotool type 7 # into the first field, its text selected
    await_change "$dialog" "a typed number"

    # The buttons' and fields' places inside the dialog are those of its template in the
    # tests' font (DejaVu Sans, 8 points at 96 dots an inch), as measured on its picture.
    click_in "$dialog" 48 245 # Palette...
    await_drawn 'Custom Color Palette'
    pictures_of "$shown"
    xdotool key Tab
    await_change "$shown" "Tab in the palette dialog"
    xdotool key Escape
    await_gone 'Custom Color Palette'

    click_in "$dialog" 157 245 # Spinning Rate...
    await_drawn 'Spinning Rate'
    xdotool key Escape
    await_gone 'Spinning Rate'

    focus "$dialog"
    xdotool key alt+p alt+s
    await_drawn 'Change Password'
    xdotool key Escape
    await_gone 'Change Password'

    click_in "$dialog" 314 327 # ?
    await_drawn 'Plimora Help'
    focus "$shown"
    xdotool key Escape
    await_gone 'Plimora Help'

    # An edit field's own menu is a window of Qt's, drawn as the dialogs are.
    focus "$dialog"
    window_geometry "$dialog"
    beside=("$((X + WIDTH + 8))" "$((Y + 120))" 40 60) # where the menu reaches past it
    menu_gone || fail "the screen beside the dialog is not empty"
    click_in "$dialog" 281 118 3 # Swirliness
    wait_until 10 menu_drawn ||
        fail "the field's menu shows $shown_colours colours, $shown_black pixels black"
    xdotool key Escape
    wait_until 10 menu_gone || fail "the field's menu stayed"

    focus "$dialog"
    xdotool key Return
    await_exit "$pid" 10
    [ "$code" = 1 ] || fail "exit code $code after OK, not 1" # as every configuration ends
    grep -qx 'XReps=7' "$profile" || fail "the typed number is not in the profile: $(cat "$profile")"
    ;;
prompt)
    "$protect" "$profile" secret || fail "cannot write the profile"
    start_quenva /s
    poll_interval=0.5 wait_until 20 prompt_raised || fail "no key raised the prompt"
    await_drawn Tresk
    prompt=$shown
    pictures_of "$prompt"
    xdotool type --delay 30 wrong
    await_change "$prompt" "a typed password"
    xdotool key Return
    wait_until 10 notice_drawn || fail "a wrong password brought no drawn notice"
    xdotool key Return
    wait_until 10 prompt_gone || fail "the notice stayed"
    xdotool key a
    await_drawn Tresk
    xdotool type --delay 30 secret
    xdotool key Return
    await_exit "$pid" 10
    [ "$code" = 0 ] || fail "the right password ended the saver with $code"
    ;;
full_table)
    coproc FILLER { "$fill_colour_table"; }
    started+=("$FILLER_PID")
    read -r taken <&"${FILLER[0]}" || fail "fill_colour_table did not start"
    [ "$taken" -gt 100 ] || fail "only $taken entries of the colour table were free"
    start_quenva /c
    await_drawn Plimora
    focus "$shown"
    xdotool key Escape
    await_exit "$pid" 10
    [ "$code" = 1 ] || fail "exit code $code after Escape"
    ;;
*)
    fail "no scenario $scenario"
    ;;
esac
echo "$scenario: passed"
