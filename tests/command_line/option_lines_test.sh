#!/usr/bin/env bash
# option_lines_test.sh QUENVA QUENVA_RENDER MANUAL_PAGE README
#   The command lines beside the saver's and the configuration's forms, as a user types
#   them where there is no display: -h is the help; a line of two dashes that is no line
#   of quenva's is refused in one line with 2, before any window is tried; /s with
#   setting options is the saver (which, without a display, ends with 0 and its one
#   line), and refuses a bad option with 1; other texts still open the configuration
#   (here: 1 and the configuration's line). quenva-render's bad arguments are one short
#   line that points to its help. The manual page and the README say at what pace the
#   saver draws after the password prompt.
set -uo pipefail

quenva=$1
render=$2
manual=$3
readme=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
no_display='quenva: no display to open a window on (neither DISPLAY nor WAYLAND_DISPLAY is set)'

fail() {
    echo "FAIL: $*" >&2
    status=1
}

# check EXPECTED_CODE EXPECTED_ERROR PROGRAM ARGS...: the run's exit code and its whole
# standard error (one line, none for "", or "-" to leave it to the caller).
check() {
    local expected=$1 said=$2
    shift 2
    local code=0
    (cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME="$work" \
        XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR= timeout 20 "$@" \
        >"$work/out" 2>"$work/err") || code=$?
    [ "$code" = "$expected" ] || fail "$* ended with $code, not $expected: $(cat "$work/err")"
    if [ "$said" = - ]; then
        return
    elif [ -z "$said" ]; then
        [ ! -s "$work/err" ] || fail "$*: wrote on standard error: $(cat "$work/err")"
    else
        [ "$(cat "$work/err")" = "$said" ] || fail "$*: said \"$(cat "$work/err")\", not \"$said\""
    fi
}

check 0 "" "$quenva" -h
grep -q '^usage: quenva ' "$work/out" || fail "quenva -h is not the help: $(head -c 200 "$work/out")"
cp "$work/out" "$work/short-help"
check 0 "" "$quenva" --help
cmp -s "$work/out" "$work/short-help" || fail "quenva -h and --help differ"

check 2 'quenva: unknown option "--versio"; see quenva --help' "$quenva" --versio
check 2 'quenva: unknown option "--bogus"; see quenva --help' "$quenva" --bogus -x-reps 4
check 2 'quenva: --version takes nothing after it; see quenva --help' "$quenva" --version now
[ ! -s "$work/out" ] || fail "a refused line wrote on standard output: $(cat "$work/out")"

check 0 "$no_display" "$quenva" /s -x-reps 4
check 0 "$no_display" "$quenva" -S --red-max 0 -no-randomize
check 1 'quenva: -x-reps needs a whole number from 1 to 100, not "0"' "$quenva" /s -x-reps 0
check 1 'quenva: "junk" is not a setting option (the saver takes those only)' \
    "$quenva" /s -x-reps 4 junk
for line in "/s x" "/s -fps" "-bogus" "-help" "nothing-known"; do
    # shellcheck disable=SC2086
    check 1 "$no_display" "$quenva" $line
done

# quenva-render: one line that names the problem, shorter than a terminal's width.
for args in "--size 0x10 --out x.png" "--frames 3 --out x.png" "--out x.png --gif x.png" \
    "--profile missing.ini --out x.png" "--out x.png --screen ./x.png"; do
    # shellcheck disable=SC2086
    check 2 - "$render" $args
    [ "$(wc -l <"$work/err")" = 1 ] && [ "$(wc -c <"$work/err")" -le 100 ] &&
        grep -q '^quenva-render: .*; see quenva-render --help$' "$work/err" ||
        fail "quenva-render $args: $(cat "$work/err")"
    [ ! -e "$work/x.png" ] || fail "quenva-render $args wrote x.png"
done

# The pace after the password prompt: the settings' drawing interval, and why not 20 ms.
page=$(sed 's/@[A-Z_]*@/x/g' "$manual" | groff -man -Tutf8 -P-cbou 2>/dev/null | tr -s ' \n' ' ')
grep -q 'drawing resumes where it stopped, at the drawing interval of the settings' <<<"$page" &&
    grep -q 'It does not switch to a fixed 20 milliseconds' <<<"$page" &&
    grep -q 'must not change the speed that the user chose' <<<"$page" ||
    fail "quenva(6) does not say at what pace the saver draws after the prompt"
text=$(tr -s ' \n' ' ' <"$readme")
grep -q 'drawing resumes where it stopped at the interval set here' <<<"$text" &&
    grep -q 'does not switch to a fixed 20 ms' <<<"$text" &&
    grep -q 'a mistyped password must not change the speed you chose' <<<"$text" ||
    fail "the README does not say at what pace the saver draws after the prompt"

exit $status
