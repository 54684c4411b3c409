#!/usr/bin/env bash
# End to end, a profile that the program cannot read or write, on an X server of its own
# with real X input:
#   profile_e2e.sh SCENARIO QUENVA
# where SCENARIO is one of
#   saver_folder         a folder in the profile's place: `quenva /s` says so in one line
#                        on standard error and ends with 1, before any window
#   saver_unreadable     a profile with protection on that the user may not read (mode
#                        000): the same line and 1, instead of a saver without protection
#   configure_folder     a folder in the profile's place: `quenva /c` shows a box, then the
#                        dialog; its OK shows a box again and the dialog stays open; the
#                        folder stays a folder
#   configure_unreadable a profile that the user may not read: the same boxes, and the file
#                        keeps its bytes and its mode
#   configure_read_only  the profile's folder read-only: OK shows a box, the dialog stays
#                        open, the profile keeps its bytes
# Permissions do not bind the superuser: as root the scenarios of an unreadable profile and
# a read-only folder run quenva as nobody, as the module tests run the daemon. The X
# server picks a free display itself; whatever this starts is stopped when it ends, and
# every wait is bounded.
set -euo pipefail

scenario=$1
quenva=$2

fail_label=profile_$scenario fail_log=quenva.log log_prefix=quenva
# shellcheck source=tests/e2e/xserver.sh
source "$(dirname "$0")/xserver.sh"

# The program as a user whom the permissions bind, in a configuration folder of that
# user's: nobody when this runs as root, with a copy of quenva that nobody can reach.
as=()
if [ "$(id -u)" = 0 ]; then
    as=(setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups)
    chmod 711 "$work"
    mkdir -p "$work/bin" "$work/user/config/plimora" "$work/user/run"
    cp "$quenva" "$work/bin/quenva"
    chmod 755 "$work/bin" "$work/bin/quenva"
    chown -R nobody "$work/user"
    chmod 700 "$work/user/run"
    quenva_as_user=$work/bin/quenva
    export XDG_CONFIG_HOME="$work/user/config" XDG_RUNTIME_DIR="$work/user/run"
    profile="$XDG_CONFIG_HOME/plimora/control.ini"
else
    quenva_as_user=$quenva
fi

# Gives window $1 the keyboard (there is no window manager) and presses key $2 there.
press_in() {
    xdotool windowfocus --sync "$1"
    wait_for_focus "$1"
    xdotool key --delay 50 "$2"
}

# The saver must end at once with exit code 1 and the one line $1.
expect_saver_refused() {
    await_exit "$pid" 20
    [ "$code" = 1 ] || fail "quenva /s ended with $code, not 1"
    [ "$(cat "$work/quenva.log")" = "$1" ] ||
        fail "standard error is not the one line \"$1\""
}

# The configuration's OK must show the write's box and leave the dialog open; then Escape
# ends it with 1.
expect_ok_refused() {
    local dialog=$1 box
    press_in "$dialog" Return
    box=$(wait_for_title Quenvale "" "$pid")
    press_in "$box" Return
    for _ in $(seq 40); do
        xdotool search --onlyvisible --name '^Quenvale$' >/dev/null 2>&1 || break
        sleep 0.05
    done
    xdotool search --onlyvisible --name '^Plimora$' | grep -qx "$dialog" ||
        fail "the dialog closed after the failed write"
    press_in "$dialog" Escape
    await_exit "$pid" 10
    [ "$code" = 1 ] || fail "exit code $code, not 1"
}

case $scenario in
saver_folder)
    mkdir -p "$profile"
    "$quenva" /s 2>"$work/quenva.log" &
    pid=$!
    started+=("$pid")
    expect_saver_refused "quenva: the settings file $profile cannot be read: Is a directory"
    [ -d "$profile" ] || fail "the folder in the profile's place is gone"
    echo "saver_folder: one line, exit code 1"
    ;;
saver_unreadable)
    printf '[ScreenSaver.Tresk]\nPWProtected=1\n[ScreenSaver]\nPassword=ABC\n' >"$profile"
    [ "${#as[@]}" = 0 ] || chown nobody "$profile"
    chmod 000 "$profile"
    "${as[@]}" "$quenva_as_user" /s 2>"$work/quenva.log" &
    pid=$!
    started+=("$pid")
    expect_saver_refused "quenva: the settings file $profile cannot be read: Permission denied"
    echo "saver_unreadable: one line, exit code 1, no saver without its protection"
    ;;
configure_folder)
    mkdir -p "$profile"
    "$quenva" /c 2>"$work/quenva.log" &
    pid=$!
    started+=("$pid")
    box=$(wait_for_title Quenvale "" "$pid")
    press_in "$box" Return
    dialog=$(wait_for_title Plimora "" "$pid")
    expect_ok_refused "$dialog"
    [ -d "$profile" ] && [ -z "$(ls -A "$profile")" ] || fail "the folder was changed"
    echo "configure_folder: a box at the start and at OK, the dialog stayed, the folder kept"
    ;;
configure_unreadable)
    printf '[ScreenSaver.Tresk]\nXReps=3\n' >"$profile"
    cp "$profile" "$work/profile.before"
    [ "${#as[@]}" = 0 ] || chown nobody "$profile"
    chmod 000 "$profile"
    "${as[@]}" "$quenva_as_user" /c 2>"$work/quenva.log" &
    pid=$!
    started+=("$pid")
    box=$(wait_for_title Quenvale "" "$pid")
    press_in "$box" Return
    dialog=$(wait_for_title Plimora "" "$pid")
    expect_ok_refused "$dialog"
    [ "$(stat -c %a "$profile")" = 0 ] || fail "the profile's mode changed"
    cmp -s "$profile" "$work/profile.before" || fail "the profile changed: $(cat "$profile")"
    echo "configure_unreadable: a box at the start and at OK, the profile kept"
    ;;
configure_read_only)
    printf '[ScreenSaver.Tresk]\nXReps=3\n' >"$profile"
    cp "$profile" "$work/profile.before"
    [ "${#as[@]}" = 0 ] || chown nobody "$profile"
    chmod 500 "$(dirname "$profile")"
    "${as[@]}" "$quenva_as_user" /c 2>"$work/quenva.log" &
    pid=$!
    started+=("$pid")
    dialog=$(wait_for_title Plimora "" "$pid")
    xdotool windowfocus --sync "$dialog"
    wait_for_focus "$dialog"
    xdotool key --delay 50 alt+h
    xdotool type --delay 50 12
    expect_ok_refused "$dialog"
    chmod 700 "$(dirname "$profile")"
    cmp -s "$profile" "$work/profile.before" || fail "the profile changed: $(cat "$profile")"
    [ "$(ls -A "$(dirname "$profile")")" = control.ini ] || fail "files were left beside it"
    echo "configure_read_only: a box at OK, the dialog stayed, the profile kept its bytes"
    ;;
*)
    fail "no scenario $scenario"
    ;;
esac
