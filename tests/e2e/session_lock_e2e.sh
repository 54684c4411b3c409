#!/usr/bin/env bash
# The saver's lock through the session-lock protocol, under the test compositor that
# offers it (tests/lock_compositor), which checks the client's side of the protocol (lock
# before drawing, a lock surface for each output, ack_configure before the first buffer,
# buffers of the configured size: any fault is a breach in its state), sends keys and
# moves the pointer:
#   session_lock_e2e.sh SCENARIO LOCK_COMPOSITOR QUENVA PICTURE_PROBE PROTECT_PROFILE [DIALOG_BOXES]
#   protected    two outputs, the pointer over the second, protection on: the session is
#                locked with a fitting lock surface on each output, both flowing, the
#                cursor hidden; a key raises the prompt on the pointer's output only, with
#                the cursor shown; a second saver ends at once and leaves the lock as it
#                is; an output added is covered, and dropped when it is removed; a wrong password brings the notice and
#                the session stays locked; Escape cancels the prompt; a held key repeats;
#                only the right password unlocks it
#   killed       the saver killed while locked leaves the session locked
#   unprotected  a key ends the saver and unlocks the session
#   detached     "quenva /s -f" ends with 0 once the session is locked, the saver going on;
#                a second one then ends at once with 0 and leaves the lock as it is; the
#                right password still ends the saver
#   parent-killed  "quenva /s -f" killed before the lock holds: the saver locks anyway and
#                stays until the right password
#   rescaled     an output's scale changed while locked: its lock surface's buffers follow it
#   unlockable   no lock protocol used, protection on: "quenva /s -f" says the screen cannot
#                be locked and ends with 1, the saver going on as a window
#   finished     the compositor finishes the lock: the saver ends with unlock_and_destroy
#   bad-keyboard a keymap that is none and absurd repeat figures while locked: the lock
#                holds, and the right password still ends it
#   prompt-buttons  the dialogs' buttons clicked where the picture shows them (DIALOG_BOXES
#                finds them): the prompt's close box is refused, Cancel keeps the lock, the
#                notice's OK and its close box take the notice away, OK with the right
#                password unlocks
#   prompt-timeout  the prompt unanswered closes by itself after its time-out: the lock
#                holds, the drawing flows, a key asks again with an empty field
# Run as root, the compositor and the saver run as an unprivileged user (PLIMORA_TEST_USER,
# else "nobody").
set -euo pipefail

scenario=$1
fail_label=session_lock_$scenario fail_log=saver.log log_prefix=saver
# shellcheck source=tests/e2e/common.sh
source "$(dirname "$0")/common.sh"
picture_probe=$4
dialog_boxes=${6:-}

run_as_unprivileged_user "$2" "$3" "$5"
compositor=$work/bin/$(basename "$2")
quenva=$work/bin/$(basename "$3")
protect=$work/bin/$(basename "$5")
profile=$work/config/plimora/control.ini

lock_colour=7a1f1f
background=3a6e5c
dialog_face=efefef # the prompt's and the notice's face, which the saver's palette never shows
caption=308cc6     # their caption bars

fail_more() {
    [ -s "$work/compositor.log" ] && tail -n 15 "$work/compositor.log" | sed "s/^/  compositor: /"
    [ -n "${control:-}" ] && control state 2>/dev/null | sed "s/^/  state: /"
    return 0
}

: >"$work/compositor.out"
"${as_user_prefix[@]}" env -i PATH="$PATH" XDG_RUNTIME_DIR="$work/run" "$compositor" \
    --output 1024x768 --output 800x600 --background "$background" --lock-colour "$lock_colour" \
    >"$work/compositor.out" 2>"$work/compositor.log" &
started+=("$!")
compositor_ready() { [ "$(wc -l <"$work/compositor.out")" -ge 2 ]; }
wait_until 10 compositor_ready || fail "the compositor did not start"
display=$(sed -n 1p "$work/compositor.out")
control=$(sed -n 2p "$work/compositor.out")
# A client of the compositor, the saver among them: an environment of its own, with the
# sanitizer build's settings (run as "${as_user_prefix[@]}" "${client_env[@]}" PROGRAM).
client_env=(env -i PATH="$PATH" XDG_RUNTIME_DIR="$work/run" WAYLAND_DISPLAY="$display"
    HOME="$work/home" XDG_CONFIG_HOME="$work/config" "${sanitizer_env[@]}"
    QT_QPA_PLATFORM=wayland)

control() { as_user "$compositor" control "$control" "$@"; }
state_has() { control state | grep -Eq -- "$1"; }
wait_state() { wait_until 10 state_has "$1" || fail "the state never showed \"$1\""; }
no_breach() { ! control state | grep -q '^breach ' || fail "breaches: $(control breaches)"; }
# The saver ends with 0 after $1 (what ended it), the session unlocked, with no breach.
ends_unlocked() {
    await_exit "$saver" 10
    [ "$code" = 0 ] || fail "the saver did not end with 0 after $1: $code"
    wait_state '^session unlocked$'
    no_breach
}
look_field() { control look "$1" | awk -v f="$2" '{ for (i = 1; i < NF; i++) if ($i == f) print $(i + 1) }'; }
# Whether output $1 shows the saver's picture: neither background nor lock colour, many
# colours.
covered() {
    [ "$(look_field "$1" background)" = 0 ] && [ "$(look_field "$1" lock-colour)" = 0 ] &&
        [ "$(look_field "$1" colours)" -ge 100 ]
}
changed() { [ "$(look_field "$1" hash)" != "$2" ]; }
flows() {
    local first
    first=$(look_field "$1" hash)
    wait_until 2 changed "$1" "$first" || fail "the picture of $1 does not flow"
}
# Prints how many pixels of output $1 show the dialogs' face.
face_pixels() {
    control dump "$1" "$work/face.ppm" >/dev/null
    "$picture_probe" --count "$dialog_face" "$work/face.ppm" | awk '{ print $5 }'
}
# Whether only output $1 shows a dialog (at least 20000 pixels of its face); with $1 empty,
# no output shows one.
dialog_only_on() {
    local o n
    for o in $(control state | awk '$1 == "output" { print $2 }'); do
        n=$(face_pixels "$o")
        if [ "$o" = "$1" ]; then [ "$n" -ge 20000 ] || return 1; else [ "$n" = 0 ] || return 1; fi
    done
}

start_saver() {
    "${as_user_prefix[@]}" "${client_env[@]}" "$quenva" /s >>"$work/saver.log" 2>&1 &
    saver=$!
    started+=("$saver")
    wait_state "^lock client $saver locked$"
    wait_state '^session locked$'
    wait_state '^output HEADLESS-1 1024x768 .* lock-surface 1024x768 buffer 1024x768 fits'
    wait_state '^output HEADLESS-2 800x600 .* lock-surface 800x600 buffer 800x600 fits'
    for o in HEADLESS-1 HEADLESS-2; do
        poll_interval=0.25 wait_until 15 covered $o || fail "the saver does not cover $o: $(control look $o)"
    done
}

case $scenario in
protected)
    as_user "$protect" "$profile" secret || fail "cannot write the profile"
    control pointer HEADLESS-2 300 200 >/dev/null
    start_saver
    flows HEADLESS-1
    flows HEADLESS-2
    control pointer HEADLESS-2 301 200 >/dev/null # the first movement: the reference
    wait_state '^pointer HEADLESS-2 .* cursor hidden$'
    control key a >/dev/null
    poll_interval=0.25 wait_until 10 dialog_only_on HEADLESS-2 || fail "the prompt is not on HEADLESS-2 alone"
    wait_state '^pointer HEADLESS-2 .* cursor client$'
    # A second saver ends at once, and the first one's lock holds.
    "${as_user_prefix[@]}" "${client_env[@]}" timeout 10 "$quenva" /s >"$work/second.log" 2>&1 ||
        fail "the second saver ended with $?"
    state_has "^lock client $saver locked$" || fail "the second saver changed the lock"
    # An output plugged in while the prompt is up is covered at once.
    added=$(control add-output 640x480)
    wait_state "^output $added 640x480 .* lock-surface 640x480 buffer 640x480 fits"
    # It shows the saver's picture at once (the drawing is paused under the prompt), and
    # the other outputs keep theirs.
    poll_interval=0.25 wait_until 10 covered "$added" || fail "$added does not show the saver: $(control look "$added")"
    covered HEADLESS-1 || fail "HEADLESS-1 lost its picture as $added came: $(control look HEADLESS-1)"
    # An output unplugged is dropped: its lock surface goes with it, and the rest hold.
    control remove-output "$added" >/dev/null
    gone_output() { ! state_has "^output $added "; }
    wait_until 10 gone_output || fail "$added stays after it was removed"
    state_has '^session locked$' || fail "an output removed unlocked the session"
    control type wrong >/dev/null
    control key Return >/dev/null
    poll_interval=0.25 wait_until 10 dialog_only_on HEADLESS-2 || fail "the notice is not on HEADLESS-2 alone"
    control key Return >/dev/null
    poll_interval=0.25 wait_until 10 dialog_only_on "" || fail "a dialog stays after the notice"
    state_has '^session locked$' || fail "a wrong password unlocked the session"
    # Escape cancels the prompt: the saver goes on, locked, and the next key asks again.
    control key a >/dev/null
    poll_interval=0.25 wait_until 10 dialog_only_on HEADLESS-2 || fail "the prompt does not come again"
    control key Escape >/dev/null
    poll_interval=0.25 wait_until 10 dialog_only_on "" || fail "Escape leaves the prompt up"
    state_has '^session locked$' || fail "Escape on the prompt unlocked the session"
    control key a >/dev/null
    poll_interval=0.25 wait_until 10 dialog_only_on HEADLESS-2 || fail "the prompt does not come after Escape"
    # A held key repeats at the compositor's rate (25 a second after 600 ms): held for 1.5
    # seconds, Backspace takes back all ten letters, and the password is right only then.
    control type xxxxxxxxxx >/dev/null
    control key BackSpace press >/dev/null
    sleep 1.5 # the time the key is held is what is tested
    control key BackSpace release >/dev/null
    control type secret >/dev/null
    control key Return >/dev/null
    ends_unlocked "the right password"
    echo "locked on two outputs, prompt and notice on the pointer's, a second saver refused," \
        "an output added covered; only the right password unlocked"
    ;;
killed)
    as_user "$protect" "$profile" secret || fail "cannot write the profile"
    start_saver
    kill -KILL "$saver"
    await_exit "$saver" 5
    wait_state '^session locked-without-client$'
    [ "$(look_field HEADLESS-1 background)" = 0 ] || fail "the desktop shows after the saver died"
    no_breach
    echo "the saver killed: the session stays locked"
    ;;
detached)
    as_user "$protect" "$profile" secret || fail "cannot write the profile"
    detached_start() {
        "${as_user_prefix[@]}" "${client_env[@]}" timeout 20 "$quenva" /s -f >>"$work/saver.log" 2>&1
    }
    detached_start || fail "the detached start ended with $?"
    # It returned with the session locked, by a saver that goes on.
    state_has '^session locked$' || fail "the detached start returned before the lock"
    saver=$(control state | awk '$1 == "lock" && $2 == "client" && $4 == "locked" { print $3 }')
    [ -n "$saver" ] && kill -0 "$saver" || fail "no saver holds the lock: $(control state)"
    detached_start || fail "the second detached start ended with $?"
    state_has "^lock client $saver locked$" || fail "the second start changed the lock"
    control key a >/dev/null
    poll_interval=0.25 wait_until 10 dialog_only_on HEADLESS-1 || fail "the prompt is not shown"
    control type secret >/dev/null
    control key Return >/dev/null
    gone() { ! kill -0 "$saver" 2>/dev/null; } # not this script's child
    retry 200 gone || fail "the right password did not end the detached saver"
    wait_state '^session unlocked$'
    no_breach
    echo "the detached start returned once locked; a second one ended at once; the password ended it"
    ;;
unprotected)
    start_saver
    control key Escape >/dev/null
    ends_unlocked "a key"
    echo "without protection a key ended the saver and unlocked the session"
    ;;
parent-killed)
    # The process that waits for the lock (an idle daemon's command) is killed before the
    # lock holds: the saver still locks, stays, and only the right password unlocks.
    as_user "$protect" "$profile" secret || fail "cannot write the profile"
    # The compositor is held still until the waiting process is gone, so that the saver
    # cannot lock before and reports the lock to nobody.
    kill -STOP "${started[0]}"
    "${as_user_prefix[@]}" "${client_env[@]}" "$quenva" /s -f >>"$work/saver.log" 2>&1 &
    parent=$!
    started+=("$parent")
    forked() { saver=$(ps -o pid= --ppid "$parent" | tr -d ' ' | head -n 1); [ -n "$saver" ]; }
    wait_until 10 forked || { kill -CONT "${started[0]}"; fail "the detached start made no saver"; }
    started+=("$saver")
    kill -KILL "$parent"
    await_exit "$parent" 5
    kill -CONT "${started[0]}"
    wait_state "^lock client $saver locked$"
    wait_state '^session locked$'
    # A buffer on the lock surfaces comes after the saver took `locked` and reported it.
    for o in HEADLESS-1 HEADLESS-2; do
        poll_interval=0.25 wait_until 15 covered $o || fail "the saver does not cover $o: $(control look $o)"
    done
    kill -0 "$saver" 2>/dev/null || fail "the saver died once its waiting process was gone: $(control state | head -n 2)"
    state_has "^lock client $saver locked$" || fail "the lock lost its client"
    control key a >/dev/null
    poll_interval=0.25 wait_until 10 dialog_only_on HEADLESS-1 || fail "the prompt is not shown"
    control type secret >/dev/null
    control key Return >/dev/null
    gone() { ! kill -0 "$saver" 2>/dev/null; }
    retry 200 gone || fail "the right password did not end the saver"
    wait_state '^session unlocked$'
    no_breach
    echo "the waiting process killed early: the saver locked, stayed, and the password ended it"
    ;;
rescaled)
    # An output's scale changes while locked (a new mode, another monitor on the same
    # connector): its lock surface is configured anew and its buffers follow the scale.
    as_user "$protect" "$profile" secret || fail "cannot write the profile"
    start_saver
    control resize-output HEADLESS-1 1024x768@2 >/dev/null
    wait_state '^output HEADLESS-1 1024x768 scale 2 .* lock-surface 512x384 buffer 512x384 fits'
    control resize-output HEADLESS-1 64x64@4 >/dev/null
    wait_state '^output HEADLESS-1 64x64 scale 4 .* lock-surface 16x16 buffer 16x16 fits'
    control resize-output HEADLESS-1 1024x768 >/dev/null
    wait_state '^output HEADLESS-1 1024x768 scale 1 .* lock-surface 1024x768 buffer 1024x768 fits'
    no_breach
    state_has "^lock client $saver locked$" || fail "the saver lost the lock as the scale changed"
    poll_interval=0.25 wait_until 15 covered HEADLESS-1 || fail "HEADLESS-1 is not covered again: $(control look HEADLESS-1)"
    control key a >/dev/null
    poll_interval=0.25 wait_until 10 dialog_only_on HEADLESS-1 || fail "the prompt is not shown"
    control type secret >/dev/null
    control key Return >/dev/null
    ends_unlocked "the right password"
    echo "an output's scale changed twice while locked: the lock surface followed, the password ended it"
    ;;
unlockable)
    # No lock protocol used (as where the desktop offers none), protection on: the detached
    # start says that the screen cannot be locked and ends with 1, not with the success
    # that an idle daemon takes for a locked screen; the saver goes on as a window.
    as_user "$protect" "$profile" secret || fail "cannot write the profile"
    code=0
    "${as_user_prefix[@]}" "${client_env[@]}" PLIMORA_WAYLAND_LOCK=none timeout 20 "$quenva" /s -f \
        >>"$work/saver.log" 2>&1 || code=$?
    shown() {
        saver=$(control surfaces | awk '$1 == "surface" && $5 == "toplevel" { print $7; exit }')
        [ -n "$saver" ]
    }
    wait_until 10 shown || fail "the saver does not go on as a window: $(control surfaces)"
    started+=("$saver")
    [ "$code" = 1 ] || fail "the detached start ended with $code where the screen cannot be locked"
    grep -q "this desktop lets no program lock the screen" "$work/saver.log" ||
        fail "the saver did not say that the screen cannot be locked"
    kill -0 "$saver" || fail "the saver is gone"
    state_has '^session unlocked$' || fail "the session changed"
    echo "no lock to be had: the detached start said so and ended with 1, the saver going on"
    ;;
finished)
    # The compositor ends the lock it holds (its policy, as the protocol allows once locked):
    # the saver ends, answering as the protocol asks of a lock that was locked.
    as_user "$protect" "$profile" secret || fail "cannot write the profile"
    start_saver
    control finish >/dev/null
    await_exit "$saver" 10
    no_breach
    wait_state '^session unlocked$'
    echo "the compositor finished the lock: the saver ended and unlocked as the protocol asks"
    ;;
bad-keyboard)
    # The compositor's keyboard gone wrong while locked: a keymap that is none (the last
    # good one stays), absurd repeat figures, then a repeat rate of 0 (a held key types
    # once). The saver holds the lock through it all, and the password still ends it.
    as_user "$protect" "$profile" secret || fail "cannot write the profile"
    start_saver
    control keymap garbage >/dev/null
    control repeat 2147483647 -2147483648 >/dev/null
    control key a >/dev/null
    poll_interval=0.25 wait_until 10 dialog_only_on HEADLESS-1 || fail "no prompt after a keymap that is none"
    state_has "^lock client $saver locked$" || fail "the saver lost the lock: $(control state | head -n 2)"
    control repeat 0 0 >/dev/null
    control key x press >/dev/null
    sleep 1 # the time the key is held is what is tested
    control key x release >/dev/null
    control key BackSpace >/dev/null
    control type secret >/dev/null
    control key Return >/dev/null
    ends_unlocked "the right password"
    echo "a keymap that is none and absurd repeat figures: the lock held, the password ended it"
    ;;
prompt-buttons)
    # The dialogs' buttons clicked where the picture shows them: the prompt's close box is
    # refused; Cancel leaves the session locked and the prompt gone until the next key,
    # which brings it empty; the notice's OK and its close box take the notice away; OK
    # with the right password ends the saver and unlocks.
    as_user "$protect" "$profile" secret || fail "cannot write the profile"
    start_saver
    # Clicks centre of the Nth (1 = leftmost) of the buttons on the lowest row of the
    # dialogs on HEADLESS-1, as found in its picture.
    click_button() {
        control dump HEADLESS-1 "$work/buttons.ppm" >/dev/null
        local at
        at=$("$dialog_boxes" "$dialog_face" "$work/buttons.ppm" | awk -v n="$1" '
            $1 == "box" && $5 < 60 { if ($3 > low) { low = $3; k = 0 } if ($3 == low) { x[++k] = $2 + int($4 / 2); y[k] = $3 + int($5 / 2) } }
            END { if (n <= k) print x[n], y[n] }')
        [ -n "$at" ] || fail "no button $1 in the picture: $("$dialog_boxes" "$dialog_face" "$work/buttons.ppm" | tr '\n' ';')"
        # shellcheck disable=SC2086
        control pointer HEADLESS-1 $at >/dev/null
        control button left click >/dev/null
    }
    # Clicks the close box on the caption of the topmost dialog (the lowest caption, the
    # notice standing below and right of the prompt): the rightmost box on the caption.
    click_close() {
        control dump HEADLESS-1 "$work/caption.ppm" >/dev/null
        local at
        at=$("$dialog_boxes" "$caption" "$work/caption.ppm" | awk '
            $1 == "box" && $5 < 40 && ($3 > y || ($3 == y && $2 > x)) { x = $2; y = $3; w = $4; h = $5 }
            END { if (w) print x + int(w / 2), y + int(h / 2) }')
        [ -n "$at" ] || fail "no close box in the picture"
        # shellcheck disable=SC2086
        control pointer HEADLESS-1 $at >/dev/null
        control button left click >/dev/null
    }
    control key a >/dev/null
    poll_interval=0.25 wait_until 10 dialog_only_on HEADLESS-1 || fail "the prompt is not shown"
    # The prompt's close box is refused, as its system menu's close is: the prompt stays.
    click_close
    sleep 0.5 # that nothing happens is what is tested
    dialog_only_on HEADLESS-1 || fail "the prompt's close box closed the prompt"
    kill -0 "$saver" || fail "the prompt's close box ended the saver"
    control type sec >/dev/null
    click_button 2 # Cancel
    poll_interval=0.25 wait_until 10 dialog_only_on "" || fail "Cancel leaves the prompt up"
    state_has '^session locked$' || fail "Cancel on the prompt unlocked the session"
    kill -0 "$saver" || fail "Cancel ended the saver"
    flows HEADLESS-1
    # The next key asks again, with an empty field: "ret" alone is a wrong password, and
    # would be the right one after the "sec" typed before Cancel.
    control key a >/dev/null
    poll_interval=0.25 wait_until 10 dialog_only_on HEADLESS-1 || fail "no prompt after Cancel"
    control type ret >/dev/null
    click_button 1 # OK
    # The notice is up over the prompt when two captions show.
    notice_up() {
        control dump HEADLESS-1 "$work/buttons.ppm" >/dev/null
        [ "$("$dialog_boxes" "$dialog_face" "$work/buttons.ppm" |
            awk '$1 == "box" && $4 > 200 && $5 < 60 { n++ } END { print n + 0 }')" = 2 ]
    }
    poll_interval=0.25 wait_until 10 notice_up || fail "a wrong password brought no notice"
    click_button 1 # the notice's OK
    poll_interval=0.25 wait_until 10 dialog_only_on "" || fail "a dialog stays after the notice's OK"
    state_has '^session locked$' || fail "a wrong password unlocked the session"
    # The notice's close box takes it away as its OK does.
    control key a >/dev/null
    poll_interval=0.25 wait_until 10 dialog_only_on HEADLESS-1 || fail "no prompt after the notice's OK"
    control type wrong >/dev/null
    control key Return >/dev/null
    poll_interval=0.25 wait_until 10 notice_up || fail "a wrong password brought no notice"
    click_close
    poll_interval=0.25 wait_until 10 dialog_only_on "" || fail "a dialog stays after the notice's close box"
    state_has '^session locked$' || fail "the notice's close box unlocked the session"
    control key a >/dev/null
    poll_interval=0.25 wait_until 10 dialog_only_on HEADLESS-1 || fail "no prompt after the notice"
    control type secret >/dev/null
    click_button 1 # OK
    ends_unlocked "OK with the right password"
    echo "the prompt's close box refused, Cancel kept the lock, the notice's OK and close box" \
        "took it away, OK with the password unlocked"
    ;;
prompt-timeout)
    # Nobody answers the prompt: after its 15 seconds it closes by itself, the session stays
    # locked, the drawing flows again, and a key brings the prompt back with an empty field.
    as_user "$protect" "$profile" secret || fail "cannot write the profile"
    start_saver
    control key a >/dev/null
    poll_interval=0.25 wait_until 10 dialog_only_on HEADLESS-1 || fail "the prompt is not shown"
    control type sec >/dev/null
    shown_at=$SECONDS
    poll_interval=0.5 wait_until 30 dialog_only_on "" || fail "the prompt stays up past its time-out"
    [ $((SECONDS - shown_at)) -ge 13 ] || fail "the prompt closed after $((SECONDS - shown_at)) s, before its time-out"
    state_has '^session locked$' || fail "the time-out unlocked the session"
    kill -0 "$saver" || fail "the time-out ended the saver"
    flows HEADLESS-1
    control key a >/dev/null
    poll_interval=0.25 wait_until 10 dialog_only_on HEADLESS-1 || fail "no prompt after the time-out"
    # Only "secret" typed into an empty field unlocks: letters left from before would spoil it.
    control type secret >/dev/null
    control key Return >/dev/null
    ends_unlocked "the right password"
    echo "the prompt timed out: the lock held, the drawing flowed, a key asked again with an empty field"
    ;;
*)
    fail "unknown scenario"
    ;;
esac
