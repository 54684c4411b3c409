#!/usr/bin/env bash
# The session lock's test compositor, by itself and with the real quenva:
#   lock_compositor_test.sh SCENARIO LOCK_COMPOSITOR LOCK_CLIENT [QUENVA]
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
#   qt_window      Qt's Wayland platform starts and draws there: the configuration dialog
#                  (Escape cancels it) and the saver on two outputs (Escape ends it)
# Run as root, the compositor and its clients run as an unprivileged user
# (PLIMORA_TEST_USER, else "nobody"), as the Wayland tests under sway do.
set -euo pipefail

scenario=$1
fail_label=lock_compositor_$scenario fail_log=compositor.log log_prefix=compositor
# shellcheck source=tests/e2e/common.sh
source "$(dirname "$0")/../e2e/common.sh"

if [ "$(id -u)" = 0 ]; then
    test_user=${PLIMORA_TEST_USER:-nobody}
    id -u "$test_user" >/dev/null 2>&1 || fail "there is no user $test_user to run as"
    as_user_prefix=(setpriv --reuid="$test_user" --regid="$(id -gn "$test_user")"
        --clear-groups --)
    chown "$test_user" "$work"
else
    as_user_prefix=()
fi
as_user() { "${as_user_prefix[@]}" "$@"; }
chmod 755 "$work"
mkdir -p "$work/bin" "$work/run" "$work/home" "$work/config"
# The build tree may lie where the user cannot read: the programs run from copies.
for program in "${@:2}"; do
    cp "$program" "$work/bin/"
done
[ "$(id -u)" = 0 ] && chown -R "$test_user" "$work/bin" "$work/run" "$work/home" "$work/config"
chmod 700 "$work/run"
compositor=$work/bin/$(basename "$2")
lock_client=$work/bin/$(basename "$3")
quenva=${4:+$work/bin/$(basename "$4")}

lock_colour=7a1f1f
background=3a6e5c

# Starts the compositor with options $@ and waits for its two lines: `display`, `control`.
start_compositor() {
    : >"$work/compositor.out"
    "${as_user_prefix[@]}" env -i PATH="$PATH" XDG_RUNTIME_DIR="$work/run" "$compositor" \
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
    "${as_user_prefix[@]}" env -i PATH="$PATH" XDG_RUNTIME_DIR="$work/run" \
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
    kill -KILL "$lock"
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
