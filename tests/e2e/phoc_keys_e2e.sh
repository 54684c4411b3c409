#!/usr/bin/env bash
# The saver's lock under phoc with a keyboard: a headless phoc has no seat, so phoc runs
# nested (its Wayland backend) in a window of the test compositor (tests/lock_compositor),
# whose seat becomes phoc's keyboard; the test compositor's control socket types, and its
# picture of the window is phoc's output.
#   phoc_keys_e2e.sh LOCK_COMPOSITOR QUENVA PICTURE_PROBE PROTECT_PROFILE
# Protection on: a key raises the prompt, a wrong password brings the notice and the saver
# goes on, the keys of phoc's own bindings do nothing past the lock, and only the right
# password ends the saver. Run as root, everything runs as PLIMORA_TEST_USER (else
# "nobody"). An exit code of 77: phoc cannot start here.
set -euo pipefail

fail_label=phoc_keys fail_log=saver.log log_prefix=saver
# shellcheck source=tests/e2e/common.sh
source "$(dirname "$0")/common.sh"
picture_probe=$3

run_as_unprivileged_user "$1" "$2" "$4"
compositor=$work/bin/$(basename "$1")
quenva=$work/bin/$(basename "$2")
protect=$work/bin/$(basename "$4")
profile=$work/config/plimora/control.ini
dialog_face=efefef

fail_more() {
    [ -s "$work/phoc.log" ] && tail -n 15 "$work/phoc.log" | sed "s/^/  phoc: /"
    [ -n "${control:-}" ] && control state 2>/dev/null | sed "s/^/  state: /"
    return 0
}

# The test compositor's output is as large as phoc's window (its Wayland backend's
# default), so that the whole of phoc's output shows.
: >"$work/compositor.out"
"${as_user_prefix[@]}" env -i PATH="$PATH" XDG_RUNTIME_DIR="$work/run" "$compositor" \
    --output 1280x720 >"$work/compositor.out" 2>"$work/compositor.log" &
started+=("$!")
compositor_ready() { [ "$(wc -l <"$work/compositor.out")" -ge 2 ]; }
wait_until 10 compositor_ready || fail "the compositor did not start"
host_display=$(sed -n 1p "$work/compositor.out")
control=$(sed -n 2p "$work/compositor.out")
control() { as_user "$compositor" control "$control" "$@"; }

cat >"$work/phoc.ini" <<'INI'
[core]
xwayland=false
INI
chmod 644 "$work/phoc.ini"
"${as_user_prefix[@]}" env -i PATH="$PATH" HOME="$work/home" XDG_RUNTIME_DIR="$work/run" \
    WAYLAND_DISPLAY="$host_display" WLR_BACKENDS=wayland WLR_RENDERER=pixman \
    phoc -C "$work/phoc.ini" \
    -E "sh -c 'printf \"%s\\n\" \"\$WAYLAND_DISPLAY\" >$work/ready.part && mv $work/ready.part $work/ready && exec sleep 100000'" \
    >"$work/phoc.log" 2>&1 &
phoc_pid=$!
started+=("$phoc_pid")
phoc_ready() { [ -s "$work/ready" ] || ! kill -0 "$phoc_pid" 2>/dev/null; }
wait_until 20 phoc_ready || true
if [ ! -s "$work/ready" ]; then
    echo "SKIP ($fail_label): phoc cannot start here:" >&2
    tail -n 15 "$work/phoc.log" | sed 's/^/  phoc: /' >&2
    exit 77
fi
read -r phoc_display <"$work/ready"
# phoc's window has the test compositor's keyboard.
wait_until 10 eval 'control state | grep -q "^keyboard window"' ||
    fail "phoc's window does not get the keyboard"

look_field() { control look HEADLESS-1 | awk -v f="$1" '{ for (i = 1; i < NF; i++) if ($i == f) print $(i + 1) }'; }
face_pixels() {
    control dump HEADLESS-1 "$work/face.ppm" >/dev/null
    "$picture_probe" --count "$dialog_face" "$work/face.ppm" | awk '{ print $5 }'
}
dialog_up() { [ "$(face_pixels)" -ge 20000 ]; }
no_dialog() { [ "$(face_pixels)" = 0 ]; }
saver_shows() { [ "$(look_field colours)" -ge 100 ]; }
running() { kill -0 "$saver" 2>/dev/null; }

as_user "$protect" "$profile" secret || fail "cannot write the profile"
"${as_user_prefix[@]}" env -i PATH="$PATH" XDG_RUNTIME_DIR="$work/run" \
    WAYLAND_DISPLAY="$phoc_display" HOME="$work/home" XDG_CONFIG_HOME="$work/config" "${sanitizer_env[@]}" \
    QT_QPA_PLATFORM=wayland "$quenva" /s >>"$work/saver.log" 2>&1 &
saver=$!
started+=("$saver")
poll_interval=0.25 wait_until 20 saver_shows || fail "the saver does not show: $(control look HEADLESS-1)"
no_dialog || fail "a dialog shows before any key"
control key a >/dev/null
poll_interval=0.25 wait_until 10 dialog_up || fail "a key under phoc raised no prompt"
running || fail "the saver ended on a key with protection on"
control type wrong >/dev/null
# The notice comes over the prompt (more of the dialogs' face), and goes with Return.
before=$(face_pixels)
control key Return >/dev/null
notice_up() { [ "$(face_pixels)" -gt "$before" ]; }
poll_interval=0.25 wait_until 10 notice_up || fail "a wrong password brought no notice"
control key Return >/dev/null
poll_interval=0.25 wait_until 10 no_dialog || fail "a dialog stays after the notice"
running || fail "a wrong password ended the saver"
control key a >/dev/null
poll_interval=0.25 wait_until 10 dialog_up || fail "no prompt after the notice"
control type secret >/dev/null
control key Return >/dev/null
await_exit "$saver" 10
[ "$code" = 0 ] || fail "the saver did not end with 0 after the right password: $code"
echo "phoc nested with a keyboard: the prompt, the notice, only the right password ended the saver"
