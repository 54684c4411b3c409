#!/usr/bin/env bash
# The session lock's test compositor, by itself and with the real quenva:
#   lock_compositor_test.sh SCENARIO LOCK_COMPOSITOR LOCK_CLIENT CHAOS_CLIENT [QUENVA]
#   right_way      a lock on two outputs: locked, each output shows only its lock surface,
#                  flowing; typed keys and the pointer reach the lock; an output resized
#                  or added is covered, one removed is dropped; Return unlocks; no breach
#   flaws          each wrong way of taking the lock (lock_client's flaws) is a breach
#                  that the state names, the client gets the protocol's error, and the
#                  session stays locked
#   killed_client  a window has the keyboard until a lock takes it; a second lock is
#                  refused; a window opened while locked is hidden and gets no input; the
#                  lock client killed leaves the session locked, showing only
#                  the lock colour, with input to nobody, until a new lock client unlocks
#   bad_input      wrong options end it with 2; wrong commands are refused and it goes on
#   chaos          random requests of many clients, mostly valid, with outputs coming and
#                  going, keys and the pointer meanwhile: the compositor lives through it,
#                  answers, and a right lock still locks and unlocks afterwards
#   qt_window      Qt's Wayland platform starts and draws there: the configuration dialog
#                  (Escape cancels it) and the saver on two outputs (Escape ends it)
# Run as root, the compositor and its clients run as an unprivileged user
# (PLIMORA_TEST_USER, else "nobody"), as the Wayland tests under sway do.
set -euo pipefail

scenario=$1
fail_label=lock_compositor_$scenario fail_log=compositor.log log_prefix=compositor
# shellcheck source=tests/e2e/common.sh
source "$(dirname "$0")/../e2e/common.sh"

# The build tree may lie where the user cannot read: the programs run from copies.
run_as_unprivileged_user "${@:2}"
compositor=$work/bin/$(basename "$2")
lock_client=$work/bin/$(basename "$3")
chaos_client=$work/bin/$(basename "$4")
quenva=${5:+$work/bin/$(basename "$5")}

lock_colour=7a1f1f
background=3a6e5c

# Starts the compositor with options $@ and waits for its two lines: `display`, `control`.
start_compositor() {
    : >"$work/compositor.out"
    "${as_user_prefix[@]}" env -i PATH="$PATH" XDG_RUNTIME_DIR="$work/run" "${sanitizer_env[@]}" \
        "$compositor" \
        --background "$background" --lock-colour "$lock_colour" "$@" \
        >"$work/compositor.out" 2>"$work/compositor.log" &
    compositor_pid=$!
    started+=("$compositor_pid")
    compositor_ready() { [ "$(wc -l <"$work/compositor.out")" -ge 2 ]; }
    wait_until 10 compositor_ready || fail "the compositor did not start"
    display=$(sed -n 1p "$work/compositor.out")
    control=$(sed -n 2p "$work/compositor.out")
}

# Ends the compositor with SIGTERM: it must end at once, with exit code 0.
stop_compositor() {
    kill -TERM "$compositor_pid"
    await_exit "$compositor_pid" 5
    [ "$code" = 0 ] || fail "the compositor ended with $code after SIGTERM"
}

# A command to the compositor, answered on standard output.
control() { as_user "$compositor" control "$control" "$@"; }
# Whether a line of the state matches the extended regular expression $1.
state_has() { control state | grep -Eq -- "$1"; }
wait_state() {
    wait_until 10 state_has "$1" || fail "the state never showed \"$1\": $(control state)"
}

# Starts a client ($2...) as the user with its output in $work/$1.log; sets `client_pid`.
start_client() {
    local name=$1
    shift
    "${as_user_prefix[@]}" env -i PATH="$PATH" XDG_RUNTIME_DIR="$work/run" "${sanitizer_env[@]}" \
        WAYLAND_DISPLAY="$display" HOME="$work/home" XDG_CONFIG_HOME="$work/config" "$@" \
        >"$work/$name.log" 2>&1 &
    client_pid=$!
    started+=("$client_pid")
}
# Whether client $1 said the line $2 (the whole line), at least $3 (1) times.
said() { [ "$(grep -cxF -- "$2" "$work/$1.log" || true)" -ge "${3:-1}" ]; }
wait_said() {
    wait_until 10 said "$@" || fail "$1 never said \"$2\": $(tr '\n' '|' <"$work/$1.log")"
}

# One word of `look OUTPUT`: look_field OUTPUT colours|background|lock-colour|hash
look_field() { control look "$1" | awk -v f="$2" '{ for (i = 1; i < NF; i++) if ($i == f) print $(i + 1) }'; }
# Whether output $1 shows only the lock client's picture: neither background nor lock
# colour, more than one colour.
shows_lock_picture() {
    local line
    line=$(control look "$1")
    [[ $line =~ colours\ ([0-9]+)\ background\ 0\ lock-colour\ 0\  ]] && [ "${BASH_REMATCH[1]}" -gt 1 ]
}
# Whether output $1's picture changes from the hash $2.
changed() { [ "$(look_field "$1" hash)" != "$2" ]; }
flows() {
    local first
    first=$(look_field "$1" hash)
    wait_until 2 changed "$1" "$first" || fail "the picture of $1 does not flow"
}
no_breach() {
    ! control state | grep -q '^breach ' || fail "breaches: $(control breaches)"
}

case $scenario in
right_way)
    start_compositor --output 1024x768 --output 800x600
    start_client lock "$lock_client" lock
    lock=$client_pid
    wait_said lock locked
    wait_state '^output HEADLESS-1 1024x768 .* lock-surface 1024x768 buffer 1024x768 fits'
    wait_state '^output HEADLESS-2 800x600 .* lock-surface 800x600 buffer 800x600 fits'
    wait_state '^session locked$'
    for output in HEADLESS-1 HEADLESS-2; do
        wait_until 5 shows_lock_picture $output ||
            fail "$output does not show the lock's picture alone: $(control look $output)"
        flows $output
    done
    # Keys through the client's own reading of the keymap sent.
    wait_said lock keymap
    wait_said lock "repeat 25 600"
    [ "$(control type 'ab')" = "to lock HEADLESS-1" ] || fail "typed keys went elsewhere"
    control key shift+a >/dev/null
    control key code:57 >/dev/null
    for key in a b A space; do
        wait_said lock "key $key"
    done
    # The pointer on the second output: the lock surface there, whose click takes the
    # keyboard; the client hid the cursor.
    [ "$(control pointer HEADLESS-2 5 7)" = "on lock HEADLESS-2" ] || fail "the pointer is not on the lock"
    control button left >/dev/null
    wait_said lock "pointer enter 5 7"
    wait_said lock "button 272"
    wait_state '^keyboard lock HEADLESS-2$'
    wait_state '^pointer HEADLESS-2 5 7 on lock HEADLESS-2 cursor hidden$'
    # An output that changes its mode gets its lock surface configured anew; an output added
    # while locked is covered by the client; one removed goes.
    control resize-output HEADLESS-2 1024x600
    wait_said lock "configure 1024 600"
    wait_state '^output HEADLESS-2 1024x600 .* lock-surface 1024x600 buffer 1024x600 fits'
    [ "$(control add-output 640x480@2)" = HEADLESS-3 ] || fail "the new output is not HEADLESS-3"
    wait_state '^output HEADLESS-3 640x480 scale 2 at 2048,0 lock-surface 320x240 buffer 320x240 fits'
    control look HEADLESS-3 | grep -q 'lock-colour 0 ' || fail "HEADLESS-3 shows the lock colour"
    control remove-output HEADLESS-3
    third_gone() { ! control state | grep -q '^output HEADLESS-3'; }
    wait_until 5 third_gone || fail "the removed output is still listed"
    # What is shown: the lock surfaces alone, one an output.
    [ "$(control surfaces | awk '{ print $2, $3, $4, $5 }' | tr '\n' '|')" = \
        "HEADLESS-1 0,0 1024x768 lock|HEADLESS-2 0,0 1024x600 lock|" ] ||
        fail "the surfaces shown are not the lock's: $(control surfaces)"
    # The picture as a file.
    control dump HEADLESS-2 "$work/run/lock.ppm"
    [ "$(head -c 16 "$work/run/lock.ppm" | tr '\n' ' ')" = "P6 1024 600 255 " ] ||
        fail "the dump is not a 1024x600 PPM"
    [ "$(stat -c %s "$work/run/lock.ppm")" = $((16 + 1024 * 600 * 3)) ] || fail "the dump is short"
    control key Return >/dev/null
    wait_said lock unlocked
    await_exit "$lock" 5
    [ "$code" = 0 ] || fail "the lock client ended with $code"
    wait_state '^session unlocked$'
    [ "$(look_field HEADLESS-1 background)" = $((1024 * 768)) ] || fail "the unlocked desktop is not bare"
    no_breach
    stop_compositor
    echo "locked on two outputs, keys and pointer to the lock, an output added and removed, unlocked"
    ;;
flaws)
    # flaw, the breach, the interface and code of the client's error (- none), options
    while read -r flaw breach interface error_code options; do
        # shellcheck disable=SC2086
        start_compositor --output 800x600 --output 640x480 $options
        start_client "$flaw" "$lock_client" lock "$flaw"
        flawed=$client_pid
        wait_state "^breach $breach: "
        if [ "$interface" != - ]; then
            wait_said "$flaw" "error $interface $error_code"
            await_exit "$flawed" 5
            [ "$code" = 4 ] || fail "$flaw: the client ended with $code, not with the error"
            wait_state '^session locked-without-client$'
        else
            wait_state '^session locked$'
            wait_state '^output HEADLESS-2 .* lock-surface none$'
            kill "$flawed"
            wait_state '^session locked-without-client$'
        fi
        stop_compositor
        echo "$flaw: $breach"
    done <<'EOF'
buffer-before-ack commit_before_first_ack ext_session_lock_surface_v1 0
null-buffer null_buffer ext_session_lock_surface_v1 1
wrong-size dimensions_mismatch ext_session_lock_surface_v1 2
bad-serial invalid_serial ext_session_lock_surface_v1 3
destroy-locked invalid_destroy destroyed 0
unlock-early invalid_unlock destroyed 1 --locked-when covered
duplicate-output duplicate_output ext_session_lock_v1 3
xdg-surface role ext_session_lock_v1 2
committed-surface already_constructed ext_session_lock_v1 4
missing-output uncovered - - --grace 300
EOF
    # An output added later and left bare is a breach too, as is an output whose lock
    # surface lost its surface; a key still reaches the lock on the other output.
    start_compositor --output 800x600 --grace 300
    start_client ignoring "$lock_client" lock ignore-new-outputs
    wait_said ignoring locked
    wait_state '^output HEADLESS-1 .* fits'
    control add-output 640x480 >/dev/null
    wait_state '^breach uncovered: HEADLESS-2 '
    [ "$(look_field HEADLESS-2 lock-colour)" = $((640 * 480)) ] || fail "the bare output shows more than the lock colour"
    stop_compositor
    start_compositor --output 800x600 --output 640x480 --grace 300
    start_client gone "$lock_client" lock surface-gone
    wait_said gone locked
    wait_state '^output HEADLESS-1 .* buffer none no-buffer'
    wait_state '^breach uncovered: HEADLESS-1 '
    wait_state '^keyboard lock HEADLESS-2$'
    [ "$(look_field HEADLESS-1 colours)" = 1 ] || fail "HEADLESS-1 shows more than the lock colour"
    control key Return >/dev/null
    wait_said gone unlocked
    wait_state '^session unlocked$'
    stop_compositor
    echo "later output: uncovered; lost surface: uncovered"
    # A window's shell surface destroyed before its role: the shell's error, and the
    # compositor goes on.
    start_compositor
    start_client defunct "$lock_client" window Defunct defunct
    await_exit "$client_pid" 10
    [ "$code" = 4 ] && said defunct "error destroyed 6" ||
        fail "defunct: $code, $(tr '\n' '|' <"$work/defunct.log")"
    wait_state '^windows 0$'
    stop_compositor
    # Waiting for the lock's first frames before `locked`: the right way still locks.
    start_compositor --output 800x600 --locked-when covered
    start_client covered "$lock_client" lock
    wait_said covered locked
    wait_state '^output HEADLESS-1 .* fits'
    control key Return >/dev/null
    wait_said covered unlocked
    no_breach
    stop_compositor
    ;;
killed_client)
    start_compositor --output 800x600 --output 640x480
    start_client window "$lock_client" window Desk
    wait_said window "keyboard enter"
    wait_state '^windows 1$'
    control key x >/dev/null
    wait_said window "key x"
    start_client lock "$lock_client" lock
    lock=$client_pid
    wait_said lock locked
    wait_said window "keyboard leave"
    wait_until 5 shows_lock_picture HEADLESS-1 || fail "the window shows through the lock"
    # A second lock while the first holds the session is refused.
    start_client second "$lock_client" lock
    await_exit "$client_pid" 10
    [ "$code" = 3 ] && said second finished || fail "a second lock was not finished ($code)"
    control key y >/dev/null
    wait_said lock "key y"
    # A window that opens while locked is neither shown nor given the keyboard.
    start_client late "$lock_client" window Late
    wait_state '^windows 2$'
    wait_said late "configure 0 0"
    shows_lock_picture HEADLESS-1 || fail "the new window shows through the lock"
    [ "$(control key v)" = "to lock HEADLESS-1" ] || fail "a key went past the lock"
    # Killed outright (the shell's word about it goes nowhere).
    {
        kill -KILL "$lock"
        wait "$lock" || true
    } 2>/dev/null
    wait_state '^session locked-without-client$'
    for output in HEADLESS-1 HEADLESS-2; do
        [ "$(look_field $output colours)" = 1 ] && [ "$(look_field $output lock-colour)" -gt 0 ] ||
            fail "$output shows more than the lock colour: $(control look $output)"
    done
    [ "$(control key z)" = "to nobody" ] || fail "a key went somewhere with the lock client gone"
    [ "$(control pointer HEADLESS-1 10 10)" = "on nobody" ] || fail "the pointer is on a window"
    control button left >/dev/null
    for client in window late; do
        said $client "keyboard enter" && [ $client = late ] && fail "the new window got the keyboard"
        for line in "key y" "key v" "key z" "button 272" "pointer enter 10 10"; do
            said $client "$line" && fail "$client got \"$line\" while the session was locked"
        done
    done
    # A new lock client takes the session over and unlocks it.
    start_client again "$lock_client" lock
    wait_said again locked
    wait_state '^session locked$'
    control key Return >/dev/null
    wait_said again unlocked
    wait_state '^session unlocked$'
    # The keyboard goes back to the top window, the one opened while locked.
    wait_said late "keyboard enter"
    [ "$(control key w)" = 'to window "Late"' ] || fail "the key after the unlock went elsewhere"
    wait_said late "key w"
    [ "$(look_field HEADLESS-1 colours)" -gt 2 ] || fail "the window does not show after the unlock"
    no_breach
    stop_compositor
    ;;
bad_input)
    # Wrong options end the compositor at once with 2 and a word on standard error.
    for options in "--output 10x10" "--output 1024x768@3" "--output 800x600x" "--grace -1" \
        "--lock-colour red" "--locked-when later" "--socket" "--frobnicate 1"; do
        code=0
        # shellcheck disable=SC2086
        as_user env -i XDG_RUNTIME_DIR="$work/run" "${sanitizer_env[@]}" "$compositor" $options \
            >/dev/null 2>"$work/options.err" || code=$?
        [ "$code" = 2 ] && [ -s "$work/options.err" ] || fail "options $options: exit code $code"
    done
    # A socket and a control path of the test's choosing.
    start_compositor --socket lock-test-1 --control "$work/run/control"
    [ "$display" = lock-test-1 ] && [ "$control" = "$work/run/control" ] ||
        fail "the compositor took $display and $control"
    # Each wrong command is refused with its reason, and the compositor goes on.
    while read -r command; do
        code=0
        # shellcheck disable=SC2086
        control $command >/dev/null 2>"$work/command.err" || code=$?
        [ "$code" = 1 ] && grep -q '^lock_compositor: error: ' "$work/command.err" ||
            fail "\"$command\": exit code $code, $(cat "$work/command.err")"
    done <<'COMMANDS'
frobnicate
state now
key
key NoSuchKeysym
key ctrl+meta+a
key code:999
key a twice
type ☃
pointer HEADLESS-1 5000 5
pointer HEADLESS-9 5 5
pointer HEADLESS-1 x 5
button left twice
button wheel
add-output 0x0
add-output 99999x99999
resize-output HEADLESS-1 1024x768@5
remove-output HEADLESS-9
dump HEADLESS-9 /tmp/no
dump HEADLESS-1 /nonexistent-folder/picture.ppm
look
COMMANDS
    state_has '^session unlocked$' || fail "the compositor does not answer after the wrong commands"
    # A line that never ends is cut off, and the compositor goes on.
    code=0
    control "$(head -c 70000 /dev/zero | tr '\0' x)" >/dev/null 2>"$work/command.err" || code=$?
    [ "$code" = 1 ] && grep -q 'longer than 64 KiB' "$work/command.err" ||
        fail "a long line: exit code $code, $(cat "$work/command.err")"
    state_has '^session unlocked$' || fail "the compositor does not answer after a long line"
    stop_compositor
    echo "wrong options and commands refused"
    ;;
chaos)
    start_compositor --output 800x600 --output 640x480 --grace 200
    for seed in 1 2 3; do
        start_client chaos-$seed "$chaos_client" $seed 40
        chaos_pids+=("$client_pid")
    done
    # The outputs and the input change under the clients' feet.
    chaos_running() {
        local pid
        for pid in "${chaos_pids[@]}"; do
            kill -0 "$pid" 2>/dev/null && return 0
        done
        return 1
    }
    turns=0 added=""
    while chaos_running && [ $turns -lt 400 ]; do
        turns=$((turns + 1))
        case $((turns % 6)) in
        1) added=$(control add-output 320x240) ;;
        2) control pointer HEADLESS-1 $((turns % 800)) 7 >/dev/null ;;
        3) control button left >/dev/null ;;
        4) control key ctrl+x >/dev/null ;;
        5) control resize-output HEADLESS-2 $((turns % 4 ? 640 : 512))x480 ;;
        0) control remove-output "$added" ;;
        esac
    done
    for pid in "${chaos_pids[@]}"; do
        await_exit "$pid" 60
        [ "$code" = 0 ] || fail "a chaos client ended with $code"
    done
    kill -0 "$compositor_pid" || fail "the compositor did not live through it"
    rounds=$(cat "$work"/chaos-*.log | grep -c '^round ')
    [ "$rounds" = 120 ] || fail "$rounds rounds instead of 120"
    # The session may be left locked by a chaos client gone: a right lock takes it over
    # and unlocks it.
    start_client after "$lock_client" lock
    wait_said after locked
    wait_state '^output HEADLESS-1 800x600 .* fits'
    control key Return >/dev/null
    wait_said after unlocked
    wait_state '^session unlocked$'
    breaches=$(control breaches | wc -l)
    stop_compositor
    echo "chaos: $rounds rounds ($(cat "$work"/chaos-*.log | grep -c ', error ') ended by a protocol error), $turns changes meanwhile, $breaches breaches"
    ;;
qt_window)
    [ -n "$quenva" ] || fail "no quenva given"
    start_compositor --output 1024x768 --output 640x480
    start_client dialog env QT_QPA_PLATFORM=wayland "$quenva" /c
    dialog=$client_pid
    wait_state '^keyboard window "Plimora"$'
    dialog_drawn() { [ "$(look_field HEADLESS-1 colours)" -ge 20 ]; }
    wait_until 10 dialog_drawn || fail "the dialog is not drawn: $(control look HEADLESS-1)"
    control key Escape >/dev/null
    await_exit "$dialog" 10
    [ "$code" = 1 ] || fail "the dialog ended with $code after Escape, not 1"
    start_client saver env QT_QPA_PLATFORM=wayland "$quenva" /s
    saver=$client_pid
    covered() { [ "$(look_field "$1" background)" = 0 ] && [ "$(look_field "$1" colours)" -ge 100 ]; }
    for output in HEADLESS-1 HEADLESS-2; do
        poll_interval=0.25 wait_until 20 covered $output ||
            fail "the saver does not cover $output: $(control look $output)"
        flows $output
    done
    control key Escape >/dev/null
    await_exit "$saver" 10
    [ "$code" = 0 ] || fail "the saver ended with $code after Escape"
    no_breach
    stop_compositor
    echo "Qt: the dialog drawn and cancelled; the saver covering both outputs, flowing, ended"
    ;;
*)
    fail "no such scenario: $scenario"
    ;;
esac
