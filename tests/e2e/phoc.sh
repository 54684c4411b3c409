# Sourced by the Wayland end-to-end scripts that run under phoc (the phone shell's
# compositor) instead of sway: a temporary folder, a headless phoc of its own with two
# outputs (no graphics processor, no input devices, pixman rendering, no XWayland), a
# configuration and runtime folder for its clients, and the clean-up that stops whatever
# the script started. The same settings as sway.sh before sourcing (fail_label, fail_log,
# log_prefix, sway_copy: the programs to copy), and after it the same helpers as far as
# phoc allows: `work`, `started`, `fail`, `await_exit`, `retry`, `wait_until`, `running`
# (common.sh), `profile`, `as_user`, `client`, `start_client`, `copied`, `shot`,
# `picture`, `covers`, `wait_covered`, `desktop_hidden`, `type_keys`, `start_pointer`,
# `pointer`, `start_saver`; `background` is the desktop's colour, `outputs` the outputs'
# names. phoc has no way to plug an output in while it runs, and no window tree to ask.
# An exit code of 77 means that phoc cannot start on this machine (the test is skipped).

# shellcheck source=tests/e2e/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

fail_more() {
    [ "$fail_log" != phoc.log ] && [ -s "$work/phoc.log" ] &&
        tail -n 15 "$work/phoc.log" | sed "s/^/  phoc: /"
    return 0
}

# phoc, as sway, runs as an unprivileged user: the caller, or "nobody" for root.
# shellcheck disable=SC2086 # the programs to copy, a list of paths
run_as_unprivileged_user ${sway_copy:-}
copied() { echo "$work/bin/$(basename "$1")"; }
profile=$work/config/plimora/control.ini

# phoc draws no background of its own: where no surface is, the output shows black, which
# the saver shows too. swaybg's surfaces of the desktop's colour on every output stand for
# the desktop.
background=3a6e5c
outputs=(HEADLESS-1 HEADLESS-2)
cat >"$work/phoc.ini" <<EOF
[core]
xwayland=false

[output:HEADLESS-1]
mode=1024x768

[output:HEADLESS-2]
mode=800x600
EOF
chmod 644 "$work/phoc.ini"

"${as_user_prefix[@]}" env -i PATH="$PATH" HOME="$work/home" XDG_RUNTIME_DIR="$work/run" \
    WLR_BACKENDS=headless WLR_HEADLESS_OUTPUTS=2 WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
    phoc -C "$work/phoc.ini" \
    -E "sh -c 'printf \"%s\\n\" \"\$WAYLAND_DISPLAY\" >$work/ready.part && mv $work/ready.part $work/ready && exec sleep 100000'" \
    >"$work/phoc.log" 2>&1 &
phoc_pid=$!
started+=("$phoc_pid")
for _ in $(seq 400); do
    [ -s "$work/ready" ] || ! kill -0 "$phoc_pid" 2>/dev/null && break
    sleep 0.05
done
if [ ! -s "$work/ready" ]; then
    echo "SKIP ($fail_label): phoc cannot start here:" >&2
    tail -n 15 "$work/phoc.log" | sed 's/^/  phoc: /' >&2
    exit 77
fi
read -r wayland_display <"$work/ready"
client_env=(HOME="$work/home" XDG_RUNTIME_DIR="$work/run" XDG_CONFIG_HOME="$work/config"
    WAYLAND_DISPLAY="$wayland_display" XDG_SESSION_TYPE=wayland)

client() { as_user env "${client_env[@]}" "$@"; }
start_client() {
    local name=$1
    shift
    "${as_user_prefix[@]}" env "${client_env[@]}" "$@" >"$work/$name.log" 2>&1 &
    client_pid=$!
    started+=("$client_pid")
}

# The screenshots, the pictures, the keys and the pointer, as under the other compositor.
# shellcheck source=tests/e2e/wayland_helpers.sh
source "$(dirname "${BASH_SOURCE[0]}")/wayland_helpers.sh"

# The desktop: the background on every output, shown before any test.
desktop_shows_all() {
    local o w h colours hash bare
    for o in "${outputs[@]}"; do
        shot background "$o"
        read -r w h colours hash bare < <(picture background)
        [ "$bare" -gt 0 ] || return 1
    done
}
start_client desktop swaybg -c "#$background" -m solid_color
retry 200 desktop_shows_all || fail "the desktop's background does not show: $(cat "$work/desktop.log")"

start_saver() {
    start_client saver env QT_QPA_PLATFORM=wayland "$@" "$quenva" /s
    saver=$client_pid
    poll_interval=0.25 wait_until 20 desktop_hidden || fail "the saver does not hide the desktop"
}
