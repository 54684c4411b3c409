#!/usr/bin/env bash
# command_line_test.sh QUENVA QUENVA_RENDER VERSION SILENT_DISPLAY
#   --help and --version of both programs: exit code 0, the text on standard output,
#   nothing on standard error, and no display needed. Without a display (none named, or
#   one where no server listens, or one that takes the connection and never answers),
#   quenva /s and /c say so in one line on standard error, without a core: the saver ends
#   with 0, the configuration with 1.
set -uo pipefail

quenva=$1
render=$2
version=$3
silent=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0

fail() {
    echo "FAIL: $*" >&2
    status=1
}

# run EXPECTED_CODE PROGRAM ARGS...: runs the program without any display variable (and
# with whatever "env" arguments come first), into out and err.
run() {
    local expected=$1
    shift
    local code=0
    # A fresh home and configuration folder: nothing the run writes can reach the user's.
    (cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME="$work" \
        XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR= timeout 20 "$@" \
        >"$work/out" 2>"$work/err") || code=$?
    [ "$code" = "$expected" ] || fail "$* ended with $code, not $expected: $(cat "$work/err")"
}

# The texts: each program's own, the version the project's.
for program in "$quenva" "$render"; do
    name=$(basename "$program")
    run 0 "$program" --help
    grep -q "^usage: $name " "$work/out" || fail "$name --help: $(head -c 300 "$work/out")"
    grep -q "See $name(" "$work/out" || fail "$name --help names no manual page"
    [ ! -s "$work/err" ] || fail "$name --help wrote on standard error: $(cat "$work/err")"
    run 0 "$program" --version
    [ "$(cat "$work/out")" = "$name (Plimora) $version" ] ||
        fail "$name --version: $(cat "$work/out")"
    [ ! -s "$work/err" ] || fail "$name --version wrote on standard error: $(cat "$work/err")"
done
# Every option of quenva-render is in its help.
for option in --size --time --ms --from --palette-size --profile --out --gif --fps; do
    run 0 "$render" --help
    grep -q -- "^  $option " "$work/out" || fail "quenva-render --help lacks $option"
done
# quenva's setting options, as its help lists them, are named by quenva-render's help too.
run 0 "$quenva" --help
settings=$(sed -n '/^Setting options/,/^$/p' "$work/out" | grep -oE '^  -(\[no-\])?[a-z-]+' |
    sed 's/^  -//')
[ "$(wc -l <<<"$settings")" -ge 20 ] || fail "quenva --help lists no setting options"
run 0 "$render" --help
for option in $settings; do
    grep -qwF -- "--$option" "$work/out" ||
        fail "quenva-render --help lacks --$option"
done
# Text around --help is no longer the help: both programs refuse it as an argument (2).
run 2 "$quenva" --help x
run 2 "$render" --help --out x.png

# A display number where no server listens: the first from 900 without a socket or lock.
display=900
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do
    display=$((display + 1))
done

for display_variable in "" "DISPLAY=:$display"; do
    for line in "/s 0" "-S 0" "/c 1" "c 1" "nothing-known 1"; do
        set -- $line
        if [ -n "$display_variable" ]; then
            run "$2" env "$display_variable" "$quenva" "$1"
        else
            run "$2" "$quenva" "$1"
        fi
        what="quenva $1 ${display_variable:-without DISPLAY}"
        [ "$(wc -l <"$work/err")" = 1 ] || fail "$what: not one line: $(cat "$work/err")"
        if [ -n "$display_variable" ]; then
            grep -qx "quenva: cannot open a window: the display does not answer (DISPLAY=:$display)" \
                "$work/err" || fail "$what: $(cat "$work/err")"
        else
            grep -qx 'quenva: no display to open a window on (neither DISPLAY nor WAYLAND_DISPLAY is set)' \
                "$work/err" || fail "$what: $(cat "$work/err")"
        fi
        [ ! -s "$work/out" ] || fail "$what wrote on standard output: $(cat "$work/out")"
        ! ls "$work" | grep -q '^core' || fail "$what left a core"
    done
done

# A display that never answers: both modes give up after a while, side by side.
silent_run() {
    (cd "$work" && env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME="$work" \
        XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR= timeout 30 "$silent" "$quenva" "/$1" \
        >"$work/silent-$1.out" 2>"$work/silent-$1.err")
}
silent_run s &
saver_run=$!
code_c=0
silent_run c || code_c=$?
code_s=0
wait "$saver_run" || code_s=$?
for mode in s c; do
    code=code_$mode
    expected=0
    [ $mode = c ] && expected=1
    [ "${!code}" = $expected ] ||
        fail "quenva /$mode on a silent display ended with ${!code}: $(cat "$work/silent-$mode.err")"
    grep -Eqx 'quenva: cannot open a window: the display does not answer \(DISPLAY=:[0-9]+\)' \
        "$work/silent-$mode.err" ||
        fail "quenva /$mode on a silent display: $(cat "$work/silent-$mode.err")"
done

# The headless platform that the tests and tools use still starts without a display: the
# configuration dialog opens (and is ended here by the time-out).
code=0
(cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY HOME="$work" XDG_CONFIG_HOME="$work/config" \
    QT_QPA_PLATFORM=offscreen timeout 3 "$quenva" /c >"$work/out" 2>"$work/err") || code=$?
[ "$code" = 124 ] || fail "quenva /c on the offscreen platform ended with $code: $(cat "$work/err")"

# A refused module line is one line on standard error, without the windowing system's own
# notes (such as that about a missing runtime folder) before it.
code=0
(cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR HOME="$work" \
    XDG_CONFIG_HOME="$work/config" QT_QPA_PLATFORM=offscreen timeout 10 "$quenva" -root -bogus \
    >"$work/out" 2>"$work/err") || code=$?
[ "$code" = 1 ] || fail "quenva -root -bogus ended with $code: $(cat "$work/err")"
[ "$(wc -l <"$work/err")" = 1 ] && grep -q '^quenva: "-bogus" is not an option' "$work/err" ||
    fail "quenva -root -bogus: not one line of its own: $(cat "$work/err")"

exit $status
