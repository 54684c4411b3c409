#!/usr/bin/env bash
# Two savers on one display whose single-saver lock cannot be taken:
#   saver_lock_e2e.sh SCENARIO QUENVA
#   folder_not_writable  the runtime folder is there but not writable by the saver's user
#   name_a_folder        a folder stands where the lock file would be
#   no_folder            no runtime folder, and the profile's folder cannot be made (a file
#                        stands where the configuration folder would be)
# Each saver says so in one line. Where the folder is there, neither starts (each ends
# at once with 0 and shows no window), as both would otherwise run; where it cannot be
# had at all, both start, as before, and the one that cannot take the keyboard and the
# pointer (the other holds them) ends with 1 and one more line.
set -euo pipefail

scenario=$1
quenva=$2

fail_label=$scenario fail_log=first.log log_prefix=first
# shellcheck source=tests/e2e/xserver.sh
source "$(dirname "$0")/xserver.sh"

# The savers' user: the caller, or when that is root (for whom no folder is closed) an
# unprivileged one, with the program copied where that user may run it.
chmod 755 "$work"
if [ "$(id -u)" = 0 ]; then
    user=${PLIMORA_TEST_USER:-nobody}
    id -u "$user" >/dev/null 2>&1 || fail "there is no user $user to run the savers as"
    as_user=(setpriv --reuid="$user" --regid="$(id -gn "$user")" --clear-groups --)
    mkdir "$work/bin"
    cp "$quenva" "$work/bin/quenva"
    # On an X server the saver becomes the locker beside it.
    cp "$(dirname "$quenva")/quenva-locker" "$work/bin/quenva-locker"
    quenva=$work/bin/quenva
    chown -R "$user" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
else
    as_user=()
fi
lock="$XDG_RUNTIME_DIR/quenva-saver-%3A${DISPLAY#:}.lock"

case $scenario in
folder_not_writable) chmod 500 "$XDG_RUNTIME_DIR" ;;
name_a_folder) mkdir "$lock" ;;
no_folder)
    unset XDG_RUNTIME_DIR
    : >"$work/file"
    export XDG_CONFIG_HOME="$work/file"
    ;;
*) fail "no scenario $scenario" ;;
esac

start() { # start NAME: a saver in the background, its output in NAME.log
    "${as_user[@]}" "$quenva" /s >"$work/$1.log" 2>&1 &
    started+=($!)
    eval "$1=\$!"
}
start first
start second

# Each saver's standard error: the one line, naming the lock and what the saver does.
said() {
    case $scenario in
    no_folder)
        echo "quenva: the single-saver lock cannot be taken: no folder $work/file/plimora (Not a" \
            "directory); the saver runs without it"
        ;;
    *)
        local why="Permission denied"
        [ "$scenario" = name_a_folder ] && why="Is a directory"
        echo "quenva: the single-saver lock cannot be taken: $lock ($why); the saver does not" \
            "start without it"
        ;;
    esac
}
has_line() { [ -s "$work/$1.log" ]; }
for saver in first second; do
    retry 200 has_line "$saver" || fail "the $saver saver said nothing"
done

shows_window() { [ -n "$(windows_of "$1")" ]; }
# Whether one of the savers has ended (sets `refused` to it, with its `code`, and `locking`
# to the other).
one_ended() {
    local name
    for name in first second; do
        if ! kill -0 "${!name}" 2>/dev/null; then
            refused=$name
            locking=$([ "$name" = first ] && echo second || echo first)
            wait "${!name}" && code=0 || code=$?
            return 0
        fi
    done
    return 1
}
case $scenario in
no_folder)
    # Both start, as no lock keeps either from it; one takes the keyboard and the pointer
    # and locks the screen, showing its window until it is ended. The other cannot have
    # them and ends with 1, saying so besides, rather than pretend to lock.
    wait_until 20 one_ended || fail "neither saver ended: both say they lock the screen"
    retry 400 shows_window "${!locking}" || fail "the $locking saver shows no window"
    kill -0 "${!locking}" 2>/dev/null || fail "the $locking saver ended by itself"
    [ "$code" = 1 ] || fail "the $refused saver ended with $code"
    [ "$(cat "$work/$refused.log")" = "$(said)
quenva: another program holds the keyboard and the pointer: the screen is not locked" ] ||
        fail "the $refused saver said: $(cat "$work/$refused.log")"
    ;;
*)
    # Neither starts: each ends at once with 0, before it has made a window.
    for saver in first second; do
        await_exit "${!saver}" 10
        [ "$code" = 0 ] || fail "the $saver saver ended with $code"
    done
    [ -z "$(xdotool search --onlyvisible --class '^quenva$' 2>/dev/null || true)" ] ||
        fail "a saver window is on the screen"
    ;;
esac
for saver in first second; do
    [ "$scenario" = no_folder ] && [ "$saver" = "$refused" ] && continue
    [ "$(cat "$work/$saver.log")" = "$(said)" ] ||
        fail "the $saver saver said: $(cat "$work/$saver.log")"
done
echo "$scenario: both savers said \"$(said)\""
