#!/usr/bin/env bash
# The saver on an X server is a locker (no toolkit) and a drawing process that it starts:
# whatever happens to the drawing, the screen stays locked until the right password.
#   lock_process_e2e.sh SCENARIO QUENVA SCREEN_PROBE PROTECT_PROFILE HOLD_GRAB INPUT_WITNESS
#                       FALSE_DRAWING SELECTION_OWNER
#   kill_SIGNAL[_prompt][_window_manager]  SIGNAL (segv, abrt, kill, stop) sent to the
#       drawing, with the prompt up or not, on a bare X server or under a window manager;
#       two witness windows of another program lie under the saver
#   grab_held        another program holds the keyboard and the pointer as the saver starts
#   paste_refused    the password on the clipboard and the primary selection, pasted
#   compositor_NAME  a compositing manager (xcompmgr, picom, xfwm4's) started after the saver,
#                    an opacity set on the saver's windows by another program, and the cover
#                    redirected off the screen by another program
#   false_drawing    a drawing that sends a "right" of its own and ends with 0
#   own_prompt       no drawing can be started: the locker asks for the password itself
#   detached         "/s -f" returns once the screen is locked; a second one at once
#                    without locking again; one that cannot take the grabs with its code
#   signals          what a terminal or a session's scripts send the locker (hang-up,
#                    interrupt, quit, stop, the user signals) ends no lock
#   cover_attack[_window_manager]  another program lowers, moves, reparents, unmaps, shapes,
#                    redirects off the screen and destroys the cover: each covered again
#                    at once
#   link_private     no program but the drawing may inherit the link, nor any other of the
#                    locker's descriptors
#   screen_changes[_own_prompt]  the screen grows and shrinks (RandR) while locked, with the
#                    drawing or with the locker's own prompt up: no part of it uncovered
#   break_grabs      on the X.Org server with XKB's grab:break_actions, Ctrl+Alt+KP_Divide
#                    (which ends every grab) with and without the prompt: taken again at once
#   break_connection the same server's Ctrl+Alt+KP_Multiply, which ends the connection of
#                    the client that holds the grabs (the locker's), with and without the
#                    prompt: the screen stays covered, and the locker covers and grabs anew
#   break_connection_often  Ctrl+Alt+KP_Multiply 12 times in a row: the screen stays
#                    covered throughout, and once no more drawings start within the minute
#                    the locker's own prompt takes the password
#   xkill_cover      another program ends the locker's connection (xkill -id on its cover):
#                    likewise
#   two_screens      a display of two X screens, a witness on the second one, another
#                    mapped there once the saver runs: both screens covered
#   cover_intruders  another program unmaps, reparents or destroys the cover and asks for
#                    the grabs in the same breath; maps a window of its own inside the
#                    cover, inside the drawing's window, or takes one into the cover: no
#                    grab is had, and no such window shows; it sends the cover keys of
#                    its own (the password among them): none is taken; it takes every place among the
#                    X server's clients and ends the locker's connection: the screen stays
#                    covered, and the locker comes back once a place is free
set -euo pipefail

scenario=$1
quenva=$2
probe=$3
protect=$4
hold_grab=$5
witness=$6
false_drawing=$7
selection_owner=$8
cover_attack=${9:-}

fail_label=$scenario fail_log=saver.log log_prefix=saver
# A screen that RandR grows and shrinks.
case $scenario in
screen_changes*) nested_screens=800x600 xephyr_options=-resizeable ;;
# A display of two X screens (:N.0 and :N.1), each its own root window.
two_screens) xvfb_options="-screen 1 1024x768x24" ;;
# A server whose keyboard goes through XKB's actions as a desktop's does.
break_grabs | break_connection*) x_server=xorg ;;
esac
# shellcheck source=tests/e2e/xserver.sh
source "$(dirname "$0")/xserver.sh"

case $scenario in *_window_manager) start_window_manager ;; esac

"$protect" "$profile" secret || fail "cannot write the profile"
witnesses=()

# The drawing process of the saver (the locker's child), or nothing.
drawing() { pgrep -P "$saver" 2>/dev/null | head -n 1 || true; }

# Maps a white window of another program at 100,100, 300x200 (with $2 "override", past
# the window manager), its counts in $work/$1.
start_witness() {
    # shellcheck disable=SC2086 # the option is a word or nothing
    "$witness" "$work/$1" ${2:-} &
    started+=($!)
    witnesses+=("$1:$!")
    retry 200 test -s "$work/$1" || fail "the witness window did not appear"
}

# Raises every witness to the top, as its program may at any time.
raise_witnesses() {
    local entry
    for entry in "${witnesses[@]}"; do kill -USR1 "${entry#*:}"; done
}

# The light pixels in the witnesses' rectangle: a shown witness is white there.
witness_light() {
    local light
    read -r _ _ _ _ _ light < <("$probe" --colours 100 100 300 200)
    echo "$light"
}

# After $1: the saver locks: it runs, another program's grabs fail, the witnesses stay
# hidden (raised again) and got no key and no click.
check_locked() {
    local what=$1 keyboard pointer entry keys buttons
    running || fail "$what: the saver ended (code $(await_exit "$saver" 1; echo "$code"))"
    read -r keyboard pointer < <("$hold_grab" probe)
    [ "$keyboard" = 1 ] && [ "$pointer" = 1 ] ||
        fail "$what: another program could grab the keyboard ($keyboard) or the pointer ($pointer)"
    raise_witnesses
    sleep 0.2 # time for a raised window to show, were it to
    [ "$(witness_light)" -lt 3000 ] || fail "$what: a witness window shows ($(witness_light) light pixels)"
    for entry in "${witnesses[@]}"; do
        read -r _ keys buttons <"$work/${entry%%:*}"
        [ "$keys" = 0 ] && [ "$buttons" = 0 ] ||
            fail "$what: a witness got $keys keys and $buttons clicks"
    done
}

# The shown windows titled Tresk (the prompt, the notice).
tresk_windows() { visible_windows --name '^Tresk$'; }
prompt_up() { [ -n "$(tresk_windows)" ]; }
await_prompt() { wait_until 15 prompt_up || fail "$1: no prompt came up"; }
no_prompt() { ! prompt_up; }

# A new drawing (not $1) shows the pattern.
new_drawing() {
    local now
    now=$(drawing)
    [ -n "$now" ] && [ "$now" != "$1" ] && shows_colours 50 0 0 400 300
}

# A key raises the prompt; a wrong password is refused (its notice, the saver going on);
# the right one ends the saver with 0.
unlock_with_password() {
    local what=$1
    no_prompt || { xdotool key Escape; wait_until 10 no_prompt || true; }
    xdotool key a
    await_prompt "$what: a key"
    sleep 0.3
    xdotool type --delay 30 wrong
    xdotool key Return
    wait_until 10 notice_up || fail "$what: a wrong password brought no notice"
    check_locked "$what: a wrong password"
    xdotool key Return
    wait_until 10 no_prompt || fail "$what: the notice stayed"
    xdotool key a
    await_prompt "$what: a key after the notice"
    sleep 0.3
    xdotool type --delay 30 secret
    xdotool key Return
    await_exit "$saver" 10
    [ "$code" = 0 ] || fail "$what: the right password ended the saver with $code"
}
# Another program (the cover_attack fixture) does $1 to the cover, and stays in the
# background (`attack`, its id, its output in $work/attack.out); waits until it is done.
start_attack() {
    local target
    target=$(locker_covers)
    [ -n "$target" ] || fail "the drawing was told of no cover"
    "$cover_attack" "$target" "$1" >"$work/attack.out" 2>&1 &
    attack=$!
    started+=("$attack")
    wait_until 10 attacked || fail "$1: the attack did not run: $(cat "$work/attack.out")"
}
attacked() { grep -qx done "$work/attack.out"; }

# The locker's own prompt is drawn: white text and frame on the black screen.
own_prompt_drawn() {
    local light
    read -r _ _ _ _ _ light < <("$probe" --colours)
    [ "$light" -gt 200 ]
}
# The notice is up: two windows titled Tresk, or one of its text's size.
notice_up() { [ "$(tresk_windows | wc -l)" -ge 2 ]; }
not_running() { ! running; }
# The lockers on this test's display (other tests may run theirs at the same time).
our_lockers() {
    local pid
    for pid in $(pgrep -x quenva-locker || true); do
        if tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qxF "DISPLAY=$DISPLAY"; then
            echo "$pid"
        fi
    done
}

case $scenario in
kill_*)
    signal=${scenario#kill_}
    signal=${signal%%_*}
    start_witness witness_override override
    start_witness witness
    start_saver
    await_colours 50 0 0 400 300
    check_locked "before the signal"
    if [[ $scenario == *_prompt* ]]; then
        xdotool key a
        await_prompt "before the signal"
        xdotool type --delay 30 sec
    fi
    old=$(drawing)
    [ -n "$old" ] || fail "no drawing process under the saver"
    kill -"${signal^^}" "$old"
    # At once, before any new drawing: the cover and the grabs hold.
    check_locked "right after SIG${signal^^}"
    # A stopped drawing is noticed within 5 seconds and replaced.
    wait_until 20 new_drawing "$old" || fail "no new drawing after SIG${signal^^}"
    [ "$signal" != stop ] || ! kill -0 "$old" 2>/dev/null || fail "the stopped drawing was left"
    check_locked "after the new drawing started"
    xdotool type --delay 30 xyz # typed at the new drawing: no witness gets it
    check_locked "keys after the new drawing started"
    unlock_with_password "after SIG${signal^^}"
    echo "SIG${signal^^} of the drawing: the screen stayed locked, a new drawing came, only the password ended it"
    ;;
grab_held)
    coproc HOLDER { "$hold_grab"; }
    started+=("$HOLDER_PID")
    read -r -t 10 answer <&"${HOLDER[0]}" || fail "the grab holder did not start"
    [ "$answer" = grabbed ] || fail "the grab holder said $answer"
    "$quenva" /s >"$work/saver.log" 2>&1 &
    saver=$!
    started+=("$saver")
    most=0
    while running; do
        read -r _ _ colours _ < <("$probe")
        [ "$colours" -le "$most" ] || most=$colours
        [ -z "$(drawing)" ] || fail "a drawing started without the grabs"
        sleep 0.05
    done
    await_exit "$saver" 1
    [ "$code" != 0 ] || fail "the saver ended with 0 without the grabs"
    [ "$most" -le 1 ] || fail "the screen showed $most colours: the pattern started"
    [ "$(cat "$work/saver.log")" = "quenva: another program holds the keyboard and the pointer: the screen is not locked" ] ||
        fail "the saver said: $(cat "$work/saver.log")"
    echo "another program's grabs: the saver said so, ended with $code and never drew"
    ;;
paste_refused)
    coproc OWNER { "$selection_owner" secret; }
    started+=("$OWNER_PID")
    read -r -t 10 answer <&"${OWNER[0]}" || fail "the selection owner did not start"
    [ "$answer" = owned ] || fail "the selection owner said $answer"
    start_saver
    xdotool key a
    await_prompt "a key"
    sleep 0.3
    window_geometry "$(tresk_windows | head -n 1)"
    # The field lies in the prompt's lower half; a middle click there pastes on most
    # programs.
    xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2 + 5)) click 2
    xdotool key ctrl+v shift+Insert
    xdotool key Return
    wait_until 10 notice_up || fail "the pasted password was taken (no wrong-password notice)"
    check_locked "a paste"
    xdotool key Return
    wait_until 10 no_prompt || fail "the notice stayed"
    unlock_with_password "after the paste"
    echo "the clipboard's and the selection's password were not pasted"
    ;;
compositor_*)
    manager=${scenario#compositor_}
    start_witness witness_override override
    start_saver
    await_colours 50 0 0 400 300
    case $manager in
    xcompmgr) xcompmgr >"$work/compositor.log" 2>&1 & ;;
    picom) picom --backend xrender --no-fading-openclose >"$work/compositor.log" 2>&1 & ;;
    # A window manager with a compositor of its own, started after the saver.
    xfwm4) dbus-run-session -- xfwm4 --replace --compositor=on --vblank=off >"$work/compositor.log" 2>&1 & ;;
    esac
    manager_pid=$!
    started+=("$manager_pid")
    cover=$(locker_covers)
    [ -n "$cover" ] || fail "the drawing was told of no cover"
    # It owns the screen's compositing selection once it composites.
    compositing() { "$selection_owner" --owned _NET_WM_CM_S0; }
    wait_until 10 compositing || fail "$manager did not start: $(cat "$work/compositor.log")"
    sleep 1 # the compositing manager's first frames
    # Another program makes every window of the saver's translucent.
    for w in $cover $(xwininfo -tree -id "$cover" | awk '$1 ~ /^0x/ { print $1 }'); do
        xprop -id "$w" -f _NET_WM_WINDOW_OPACITY 32c -set _NET_WM_WINDOW_OPACITY 0x20000000
    done
    sleep 0.5
    kill -0 "$manager_pid" 2>/dev/null || fail "$manager ended: $(cat "$work/compositor.log")"
    check_locked "$manager and an opacity"
    await_colours 50 0 0 400 300
    # Another program redirects the cover off the screen: the compositing manager, which
    # draws the screen into the overlay, would show what lies beneath it.
    start_attack redirect
    sleep 0.3 # the compositing manager's next frames
    check_locked "$manager and the cover redirected"
    # A new cover, not the redirect's end, brings the pattern back.
    wait_until 8 shows_colours 50 0 0 400 300 || fail "no pattern while the redirect held"
    kill -0 "$attack" 2>/dev/null || fail "the redirect ended before the pattern came back"
    kill "$attack"
    unlock_with_password "under $manager"
    echo "under $manager, started after the saver, the witness stayed hidden"
    ;;
detached)
    start_witness witness
    # The start returns, with 0, once the locker covers the screen and holds the grabs.
    timeout 20 "$quenva" /s -f >"$work/saver.log" 2>&1 || fail "/s -f ended with $?: $(cat "$work/saver.log")"
    saver=$(our_lockers | head -n 1)
    [ -n "$saver" ] || fail "/s -f returned, and no locker runs: $(cat "$work/saver.log")"
    started+=("$saver") # ended with the test, were it to fail
    check_locked "right after /s -f returned"
    await_colours 50 0 0 400 300
    # A second start while it is locked ends at once, with 0, and locks nothing more.
    timeout 5 "$quenva" /s -f >"$work/second.log" 2>&1 || fail "a second /s -f ended with $?"
    [ "$(our_lockers | wc -l)" = 1 ] || fail "a second locker runs"
    check_locked "after a second /s -f"
    # Only the right password ends it (the locker is no child of this script: its end is
    # seen, its code is not).
    xdotool key a
    await_prompt "a key"
    sleep 0.3
    xdotool type --delay 30 wrong
    xdotool key Return
    wait_until 10 notice_up || fail "a wrong password brought no notice"
    check_locked "a wrong password"
    xdotool key Return
    wait_until 10 no_prompt || fail "the notice stayed"
    xdotool key a
    await_prompt "a key after the notice"
    sleep 0.3
    xdotool type --delay 30 secret
    xdotool key Return
    wait_until 10 not_running || fail "the right password left the locker running"
    # A start that cannot lock says so with its code, at once: no success is reported.
    coproc HOLDER { "$hold_grab"; }
    started+=("$HOLDER_PID")
    read -r -t 10 answer <&"${HOLDER[0]}" || fail "the grab holder did not start"
    code=0
    timeout 10 "$quenva" /s -f >"$work/refused.log" 2>&1 || code=$?
    [ "$code" = 1 ] || fail "/s -f without the grabs ended with $code: $(cat "$work/refused.log")"
    echo "/s -f returned once locked, a second one at once, one without the grabs with 1"
    ;;
false_drawing)
    PLIMORA_TEST_DRAWING_PROGRAM=$false_drawing "$quenva" /s >"$work/saver.log" 2>&1 &
    saver=$!
    started+=("$saver")
    # It lies five times within the minute; then the locker asks for the password itself.
    said_own() { grep -q "the password is asked for on the black screen" "$work/saver.log"; }
    wait_until 20 said_own || fail "the locker did not take the prompt over"
    check_locked "drawings that said right and ended with 0"
    xdotool key a
    wait_until 5 own_prompt_drawn || fail "no prompt of the locker's own"
    xdotool type --delay 30 secret
    xdotool key Return
    await_exit "$saver" 10
    [ "$code" = 0 ] || fail "the right password ended the locker with $code"
    echo "a drawing's own \"right\" and its exit 0 did not unlock"
    ;;
own_prompt)
    PLIMORA_TEST_DRAWING_PROGRAM=$work/no-such-drawing "$quenva" /s >"$work/saver.log" 2>&1 &
    saver=$!
    started+=("$saver")
    start_witness witness_override override
    said_own() { grep -q "cannot start $work/no-such-drawing: No such file or directory; the password is asked for on the black screen" "$work/saver.log"; }
    wait_until 10 said_own || fail "the locker did not say that no drawing starts"
    check_locked "no drawing"
    xdotool key a
    wait_until 5 own_prompt_drawn || fail "a key brought no prompt of the locker's own"
    xdotool type --delay 30 wrong
    xdotool key Return
    sleep 0.5
    check_locked "a wrong password at the locker's prompt"
    xdotool key a # dismisses the notice
    xdotool type --delay 30 secret
    xdotool key Return
    await_exit "$saver" 10
    [ "$code" = 0 ] || fail "the right password ended the locker with $code"
    echo "no drawing: the locker's own prompt took the password"
    ;;
signals)
    start_witness witness_override override
    start_witness witness
    start_saver
    await_colours 50 0 0 400 300
    first=$(drawing)
    for signal in HUP INT QUIT USR1 USR2 TSTP TTIN TTOU; do
        kill -s "$signal" "$saver"
        check_locked "SIG$signal to the locker"
    done
    # The drawing takes them as a program does by default: a hang-up ends it, and the
    # locker starts another.
    kill -s HUP "$first"
    wait_until 20 new_drawing "$first" || fail "no new drawing after the drawing's SIGHUP"
    check_locked "SIGHUP to the drawing"
    unlock_with_password "after the signals"
    echo "hang-up, interrupt, quit, stop and the user signals left the screen locked"
    ;;
cover_attack*)
    start_witness witness_override override
    start_witness witness
    start_saver
    await_colours 50 0 0 400 300
    for action in ${PLIMORA_ATTACKS:-lower move border reparent unmap shape redirect destroy}; do
        start_attack "$action"
        # No witness raised: what the screen shows right after the attack alone.
        sleep 0.3
        [ "$(witness_light)" -lt 3000 ] ||
            fail "$action of the cover: a witness window shows ($(witness_light) light pixels)"
        check_locked "$action of the cover"
        if [ "$action" = redirect ]; then
            # A new cover, not the redirect's end, brings the pattern back.
            wait_until 8 shows_colours 50 0 0 400 300 || fail "redirect: no pattern while it held"
            kill -0 "$attack" 2>/dev/null || fail "redirect: the attack ended before the pattern came back"
            kill "$attack"
        fi
        wait "$attack" 2>/dev/null || true
        check_locked "$action of the cover, once its program ended"
        # Whatever became of the cover, a drawing shows inside it again.
        wait_until 20 shows_colours 50 0 0 400 300 || fail "$action: no pattern afterwards"
    done
    unlock_with_password "after the attacks on the cover"
    echo "lowered, moved, bordered, reparented, unmapped, shaped, redirected and destroyed: covered again at once"
    ;;
link_private)
    start_saver
    await_colours 50 0 0 400 300
    # Whether descriptor $2 of process $1 closes at exec (O_CLOEXEC in its flags).
    closes_at_exec() { (($(awk '/^flags:/ { print "0" $2 }' "/proc/$1/fdinfo/$2") & 02000000)); }
    child=$(drawing)
    [ -n "$child" ] || fail "no drawing"
    [ -S "/proc/$child/fd/3" ] || [ "$(stat -L -c %F "/proc/$child/fd/3")" = socket ] ||
        fail "the drawing's descriptor 3 is no socket"
    closes_at_exec "$child" 3 || fail "the drawing's link would pass to any program it starts"
    # The locker's own descriptors (its X connection, the single-saver lock, the link's
    # other end, its pipes) pass to no program that it starts: the drawing, PAM's helpers.
    # (What it was given by this script, which holds the same, is not its own.)
    for entry in /proc/"$saver"/fd/*; do
        fd=${entry##*/}
        [ "$(readlink "/proc/$$/fd/$fd" 2>/dev/null)" != "$(readlink "$entry")" ] || continue
        [ "$fd" -le 2 ] || closes_at_exec "$saver" "$fd" ||
            fail "the locker's descriptor $fd ($(readlink "$entry")) passes to its programs"
    done
    # A program that the drawing starts finds no link: none of its descriptors is one of
    # the locker's sockets.
    locker_link=$(readlink "/proc/$child/fd/3")
    for pid in $(pgrep -P "$child" || true); do
        for entry in /proc/"$pid"/fd/*; do
            [ "$(readlink "$entry")" != "$locker_link" ] || fail "process $pid holds the link"
        done
    done
    unlock_with_password "after the look at the descriptors"
    echo "the link is the drawing's alone; the locker's descriptors close at exec"
    ;;
screen_changes*)
    # The light pixels outside the prompt's box (centred, at most 440x300): the root
    # window is made white, the cover is black, the pattern dark enough at most places.
    uncovered() {
        local w=$1 h=$2 light
        read -r _ _ _ _ _ light < <("$probe" --colours 0 0 "$w" $((h / 2 - 150)))
        echo "$light"
    }
    covered() { [ "$(uncovered "$1" "$2")" -lt $(($1 * ($2 / 2 - 150) / 10)) ]; }
    xsetroot -solid white
    ! covered 800 600 || fail "the bare screen counts as covered ($(uncovered 800 600) light pixels)"
    if [[ $scenario == *_own_prompt ]]; then
        PLIMORA_TEST_DRAWING_PROGRAM=$work/no-such-drawing "$quenva" /s >"$work/saver.log" 2>&1 &
        saver=$!
        started+=("$saver")
        said_own() { grep -q "the password is asked for on the black screen" "$work/saver.log"; }
        wait_until 10 said_own || fail "the locker did not take the prompt over"
        xdotool key a
        wait_until 5 own_prompt_drawn || fail "a key brought no prompt of the locker's own"
    else
        start_saver
        await_colours 50 0 0 400 300
    fi
    xrandr -s 1280x1024 >/dev/null 2>&1 || fail "the X screen cannot be resized"
    # At once (a look or two: the locker hears the change as the probe does).
    retry 2 covered 1280 1024 || fail "the grown screen is uncovered ($(uncovered 1280 1024) light pixels)"
    read -r w h _ < <("$probe")
    [ "$w" = 1280 ] && [ "$h" = 1024 ] || fail "the screen did not grow (${w}x$h)"
    check_locked "the screen grown"
    xrandr -s 800x600 >/dev/null 2>&1 || fail "the X screen cannot be resized"
    retry 2 covered 800 600 || fail "the shrunk screen is uncovered ($(uncovered 800 600) light pixels)"
    check_locked "the screen shrunk"
    # (On this small screen the prompt lies where check_locked looks for a witness.)
    if [[ $scenario == *_own_prompt ]]; then
        wait_until 5 own_prompt_drawn || fail "the locker's prompt left the shrunk screen"
    else
        xdotool key a
        await_prompt "a key on the shrunk screen"
        sleep 0.3
    fi
    xdotool type --delay 30 secret
    xdotool key Return
    await_exit "$saver" 10
    [ "$code" = 0 ] || fail "the right password ended the locker with $code"
    echo "grown and shrunk while locked: no part of the screen uncovered"
    ;;
break_grabs)
    setxkbmap -option grab:break_actions || fail "cannot set the keyboard's options"
    # The server breaks grabs at the key: another program's, before the saver starts.
    coproc HOLDER { "$hold_grab"; }
    started+=("$HOLDER_PID")
    read -r -t 10 answer <&"${HOLDER[0]}" || fail "the grab holder did not start"
    [ "$answer" = grabbed ] || fail "the grab holder said $answer"
    xdotool key ctrl+alt+KP_Divide
    read -r keyboard pointer < <("$hold_grab" probe)
    [ "$keyboard" = 0 ] && [ "$pointer" = 0 ] || fail "Ctrl+Alt+KP_Divide broke no grab ($keyboard $pointer)"
    kill "$HOLDER_PID"
    start_witness witness_override override
    start_witness witness
    start_saver
    await_colours 50 0 0 400 300
    check_locked "before the grabs were broken"
    for round in 1 2 3; do
        xdotool key ctrl+alt+KP_Divide
        check_locked "Ctrl+Alt+KP_Divide, $round"
    done
    xdotool key a
    await_prompt "a key"
    xdotool key ctrl+alt+KP_Divide
    check_locked "Ctrl+Alt+KP_Divide with the prompt up"
    unlock_with_password "after the grabs were broken"
    echo "Ctrl+Alt+KP_Divide broke the grabs, and the locker took them again at once"
    ;;
break_connection | xkill_cover)
    if [ "$scenario" = break_connection ]; then
        setxkbmap -option grab:break_actions || fail "cannot set the keyboard's options"
        end_connection() { xdotool key ctrl+alt+KP_Multiply; }
        how="Ctrl+Alt+KP_Multiply"
    else
        end_connection() { xkill -id "$(locker_covers)" >/dev/null; }
        how="xkill -id on the cover"
    fi
    start_witness witness_override override
    start_witness witness
    start_saver
    await_colours 50 0 0 400 300
    check_locked "before the connection ended"
    for round in 1 2 prompt; do
        if [ "$round" = prompt ]; then
            xdotool key a
            await_prompt "a key"
        fi
        old=$(drawing)
        end_connection
        # At once, before the new cover and the new drawing: nothing of the desktop shows.
        [ "$(witness_light)" -lt 3000 ] ||
            fail "$how, $round: a witness window shows ($(witness_light) light pixels)"
        wait_until 20 new_drawing "$old" || fail "$how, $round: no new drawing"
        check_locked "$how, $round"
    done
    unlock_with_password "after the connection ended"
    echo "$how ended the locker's connection: the screen stayed covered, and the lock came back"
    ;;
cover_intruders)
    start_witness witness_override override
    start_witness witness
    start_saver
    await_colours 50 0 0 400 300
    for action in ${PLIMORA_ATTACKS:-unmap_grab reparent_grab destroy_grab intrude intrude_deep adopt
        parent_unmap parent_lower parent_move parent_shape parent_destroy send_keys crowd_kill}; do
        start_attack "$action"
        if [ "$action" = crowd_kill ]; then
            # No other program could connect meanwhile: the attack looked at the screen.
            grep -q 'cover gone' "$work/attack.out" ||
                fail "crowd_kill: the locker was never kept from the X server: $(cat "$work/attack.out")"
            light=$(sed -n 's/^light //p' "$work/attack.out")
            [ -n "$light" ] && [ "$light" -ge 0 ] && [ "$light" -lt 3000 ] ||
                fail "crowd_kill: while the locker could not connect, the screen showed ${light:-?} light pixels"
        fi
        grabs=$(sed -n 's/^grabs //p' "$work/attack.out")
        [ -z "$grabs" ] || [ "$grabs" = "0 0" ] ||
            fail "$action: another program took the keyboard or the pointer (grabs had: $grabs)"
        # The intruder is white where the witnesses lie: what the screen shows right after.
        sleep 0.3
        [ "$(witness_light)" -lt 3000 ] ||
            fail "$action: another program's window shows ($(witness_light) light pixels)"
        check_locked "$action"
        wait "$attack" 2>/dev/null || true
        check_locked "$action, once its program ended"
        wait_until 20 shows_colours 50 0 0 400 300 || fail "$action: no pattern afterwards"
    done
    unlock_with_password "after the intruders"
    echo "no grab was had and no window of another program showed inside the cover"
    ;;
two_screens)
    other_screen=${DISPLAY%.*}.1
    # The light pixels of the second screen where its witnesses lie.
    other_light() {
        local light
        read -r _ _ _ _ _ light < <(DISPLAY=$other_screen "$probe" --colours 100 100 300 200)
        echo "$light"
    }
    DISPLAY=$other_screen "$witness" "$work/witness_other" override &
    started+=($!)
    witnesses+=("witness_other:$!")
    retry 200 test -s "$work/witness_other" || fail "the second screen's witness did not appear"
    [ "$(other_light)" -ge 3000 ] || fail "the second screen's witness does not show before the saver"
    start_witness witness
    start_saver
    await_colours 50 0 0 400 300
    check_locked "two screens" # raises the second screen's witness too
    [ "$(other_light)" -lt 3000 ] || fail "the second screen shows a witness ($(other_light) light pixels)"
    DISPLAY=$other_screen "$witness" "$work/witness_later" override &
    started+=($!)
    witnesses+=("witness_later:$!")
    retry 200 test -s "$work/witness_later" || fail "the later witness did not appear"
    sleep 0.2
    [ "$(other_light)" -lt 3000 ] ||
        fail "a window mapped on the second screen while locked shows ($(other_light) light pixels)"
    unlock_with_password "two screens"
    echo "both screens of the display stayed covered"
    ;;
break_connection_often)
    setxkbmap -option grab:break_actions || fail "cannot set the keyboard's options"
    start_witness witness_override override
    start_witness witness
    start_saver
    await_colours 50 0 0 400 300
    for round in $(seq 12); do
        xdotool key ctrl+alt+KP_Multiply
        [ "$(witness_light)" -lt 3000 ] ||
            fail "Ctrl+Alt+KP_Multiply, $round: a witness window shows ($(witness_light) light pixels)"
    done
    said_own() { grep -q "the password is asked for on the black screen" "$work/saver.log"; }
    wait_until 10 said_own || fail "the locker did not take the prompt over"
    check_locked "Ctrl+Alt+KP_Multiply 12 times"
    # A key brings the prompt up where the chord's own keys did not, and empties its field
    # where they did.
    xdotool key BackSpace BackSpace BackSpace
    wait_until 5 own_prompt_drawn || fail "no prompt of the locker's own"
    xdotool type --delay 30 secret
    xdotool key Return
    await_exit "$saver" 10
    [ "$code" = 0 ] || fail "the right password ended the locker with $code"
    echo "Ctrl+Alt+KP_Multiply 12 times: covered throughout, and the locker's own prompt took the password"
    ;;
*) fail "no scenario $scenario" ;;
esac
