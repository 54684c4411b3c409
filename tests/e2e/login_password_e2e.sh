#!/usr/bin/env bash
# The saver's prompt with the login password, end to end on an X server of its own: PAM is
# pam_wrapper's, whose pam_matrix.so checks a password file written here for the user who
# runs the test, with pam_faildelay.so asking 0.6 s after a failure.
#   login_password_e2e.sh QUENVA PAM_WRAPPER_LIBRARY PAM_MATRIX_MODULE PAM_FAILDELAY_MODULE
# A password in the wrong letter case is refused, the notice coming only after PAM's delay
# with the saver still running; the right one, longer than the saver's own 20 characters,
# ends the saver with 0; the password is in none of its output.
set -euo pipefail

quenva=$1
pam_wrapper=$2
pam_matrix=$3
pam_faildelay=$4

fail_label=login_password fail_log=saver.log log_prefix=saver
# shellcheck source=tests/e2e/xserver.sh
source "$(dirname "$0")/xserver.sh"

password="correct horse battery 2027"
mkdir -p "$work/pam.d"
printf 'auth optional %s delay=600000\nauth required %s\n' "$pam_faildelay" "$pam_matrix" \
    >"$work/pam.d/plimora"
printf '%s:%s:plimora\n' "$(id -un)" "$password" >"$work/passdb"
printf '[ScreenSaver.Tresk]\nPWProtected=1\nPasswordSource=Login\n' >"$profile"

saver=""
LD_PRELOAD=$pam_wrapper PAM_WRAPPER=1 PAM_WRAPPER_SERVICE_DIR=$work/pam.d \
    PAM_MATRIX_PASSWD=$work/passdb start_saver

# The prompt takes the whole password, not only its first 20 characters.
xdotool key a
prompt=$(wait_for_title Tresk)
wait_for_focus "$prompt"
xdotool type --delay 20 "Correct horse battery 2027"
typed=$(now_us)
xdotool key Return
notice=$(wait_for_title Tresk "$prompt")
waited=$((($(now_us) - typed) / 1000))
# libpam varies the delay at random by up to half of it; 0.6 s becomes at least 0.3 s.
[ "$waited" -ge 300 ] || fail "the notice came $waited ms after a wrong password, before PAM's delay"
wait_for_focus "$notice"
xdotool key Return
sleep 1 # time for the saver to end, which it must not
running || fail "a wrong login password ended the saver"

xdotool key b
prompt=$(wait_for_title Tresk)
wait_for_focus "$prompt"
xdotool type --delay 20 "$password"
xdotool key Return
await_exit "$saver" 10
[ "$code" = 0 ] || fail "after the right login password: $code"
! grep -qi "horse" "$work/saver.log" || fail "the saver's output holds the password"
echo "a wrong login password waited $waited ms for the notice; the right one ended the saver"
