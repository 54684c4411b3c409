# Sourced by the end-to-end harnesses (xserver.sh, sway.sh): a temporary folder, the
# clean-up that stops whatever the script started, failure reports and waits. Before
# sourcing, the script sets
#   fail_label  the name that starts each failure message
#   fail_log    the name of the log in the temporary folder shown after a failure
#   log_prefix  what starts each line of that log in the failure report
# and a function `fail_more`, where it defines one, adds to every failure report.
# After sourcing: `work` (the folder), `started` (the ids that the clean-up stops),
# `fail`, `await_exit` and `retry`.

work=$(mktemp -d)
started=()
cleanup() {
    local pid
    for pid in "${started[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
# A test stopped from outside (CTest's time-out) stops what it started too.
trap 'exit 143' TERM INT HUP

fail() {
    echo "FAIL ($fail_label): $*" >&2
    [ -s "$work/$fail_log" ] && sed "s/^/  $log_prefix: /" "$work/$fail_log" >&2
    if declare -F fail_more >/dev/null; then fail_more >&2; fi
    exit 1
}

# A command that fails where the script does not test it ends the script (set -e): say
# which, with the program's log, rather than end without a word.
set -E
trap 'fail "line $LINENO: \"$BASH_COMMAND\" failed with $?"' ERR

# Waits up to $2 seconds for process $1 (started here) to end; sets `code` to its exit
# code, or to "still running".
await_exit() {
    local pid=$1 limit=$2
    for _ in $(seq $((limit * 20))); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.05
    done
    if kill -0 "$pid" 2>/dev/null; then
        code="still running"
        return 0
    fi
    code=0
    wait "$pid" || code=$?
}

# Runs the command $2... every 50 ms until it succeeds, at most $1 times; fails if it
# never does. The words are the caller's, expanded once: what must be looked at anew at
# each try goes into a function.
retry() {
    local tries=$1
    shift
    for _ in $(seq "$tries"); do
        "$@" && return 0
        sleep 0.05
    done
    return 1
}
