#!/usr/bin/env bash
# The saver and the module on an X server of 8 bits a pixel with a writable colour table
# (PseudoColor), the display that the emulated palette stands for: the codes go to the
# screen as they are, and the colours to a table of the saver's own, installed while it
# draws. The picture covers the screen and flows by its colours alone: once the tile is
# complete its codes stay as they are while its colours change, and a second of show sends
# no more than a colour table's stores.
#   pseudo_colour_e2e.sh SCENARIO QUENVA PALETTE_PROBE HOST_WINDOW
# Scenarios:
#   saver      `quenva /s`; a key ends it with 0, and the default colour table is back
#   root       `quenva -root`; SIGTERM ends it with 0, and the default colour table is back
#   window_id  `quenva -window-id` into a window of host_window; the window going away
#              ends it with 0
# (The dialogs on such a display: eight_bit_dialogs_e2e.sh.)
set -euo pipefail

scenario=$1
quenva=$2
palette_probe=$3
host_window=$4

fail_label=pseudo_colour_$scenario fail_log=quenva.log log_prefix=quenva
xvfb_screen=640x480x8
# shellcheck source=tests/e2e/xserver.sh
source "$(dirname "$0")/xserver.sh"

# The most bytes that a second of show may send once the tile is complete: a store of
# every entry of the table (12 bytes each) at every refresh, 60 a second at most.
most_bytes_a_second=$((60 * 256 * 12))

start_quenva() {
    PLIMORA_PRESENT_STATS=1 "$quenva" "$@" >"$work/quenva.log" 2>&1 &
    quenva_pid=$!
    started+=("$quenva_pid")
}

# Waits up to 15 seconds until the part X Y W H of the screen shows the picture through
# the saver's own colour table (at least 100 colours, at most 2 % black pixels) and flows
# by its colours alone: two looks 0.3 s apart see the same codes in other colours.
await_flowing_colours() {
    local codes colours black code_hash colour_hash table next_code next_colour
    for _ in $(seq 50); do
        read -r codes colours black code_hash colour_hash table < <("$palette_probe" "$@")
        sleep 0.3
        read -r _ _ _ next_code next_colour _ < <("$palette_probe" "$@")
        [ "$table" = own ] && [ "$colours" -ge 100 ] && [ $((black * 50)) -le $(($3 * $4)) ] &&
            [ "$code_hash" = "$next_code" ] && [ "$colour_hash" != "$next_colour" ] && {
            echo "$codes codes in $colours colours, flowing through the saver's own table"
            return 0
        }
    done
    fail "the screen shows $codes codes in $colours colours, $black pixels black, through" \
        "the $table table; codes $code_hash then $next_code, colours $colour_hash then" \
        "$next_colour"
}

# Fails unless a second of show that began after the tile was seen complete counted
# palette frames, and no more bytes than the colour table's stores: the second line of
# counts from now on.
expect_table_stores_only() {
    local from line bytes
    from=$(awk '/^present: / { n++ } END { print n + 0 }' "$work/quenva.log")
    for _ in $(seq 50); do
        line=$(awk -v k=$((from + 2)) '/^present: / && ++n == k' "$work/quenva.log")
        [ -n "$line" ] && break
        sleep 0.1
    done
    [[ "$line" =~ ^present:\ palette,\ [0-9]+\ frames,\ ([0-9]+)\ bytes$ ]] ||
        fail "the count of a second of the complete tile reads \"$line\""
    bytes=${BASH_REMATCH[1]}
    [ "$bytes" -le "$most_bytes_a_second" ] ||
        fail "a second of the complete tile sent $bytes bytes"
    echo "a second of the complete tile: $line"
}

# Fails unless the screen's default colour table is the installed one again.
expect_default_table() {
    local table
    read -r _ _ _ _ _ table < <("$palette_probe")
    [ "$table" = default ] || fail "the saver's own colour table stayed installed"
}

case $scenario in
saver)
    start_quenva /s
    await_flowing_colours 0 0 640 480
    expect_table_stores_only
    xdotool key a
    await_exit "$quenva_pid" 10
    [ "$code" = 0 ] || fail "exit code $code after a key"
    expect_default_table
    ;;
root)
    start_quenva -root
    await_flowing_colours 0 0 640 480
    expect_table_stores_only
    kill "$quenva_pid"
    await_exit "$quenva_pid" 10
    [ "$code" = 0 ] || fail "exit code $code after SIGTERM"
    expect_default_table
    ;;
window_id)
    coproc HOST { "$host_window" 320 240; }
    started+=("$HOST_PID")
    read -r -t 10 host <&"${HOST[0]}" || fail "host_window did not start"
    start_quenva -window-id "$host"
    await_flowing_colours 0 0 320 240
    expect_table_stores_only
    kill "$HOST_PID"
    await_exit "$quenva_pid" 10
    [ "$code" = 0 ] || fail "exit code $code after the window went away"
    expect_default_table
    ;;
*)
    fail "no scenario $scenario"
    ;;
esac
echo "$scenario: passed"
