# Sourced by the end-to-end harnesses (xserver.sh, sway.sh): a temporary folder, the
# clean-up that stops whatever the script started, failure reports and waits. Before
# sourcing, the script sets
#   fail_label  the name that starts each failure message
#   fail_log    the name of the log in the temporary folder shown after a failure
#   log_prefix  what starts each line of that log in the failure report
# and a function `fail_more`, where it defines one, adds to every failure report.
# After sourcing: `work` (the folder), `started` (the ids that the clean-up stops),
# `fail`, `await_exit`, `retry`, `wait_until` and `running`.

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

# Runs the command $2... until it succeeds, for at most $1 seconds (a decimal number) by
# the clock, however long each try takes, and at least once; between tries it waits
# `poll_interval` seconds (0.05; set it before the call for looks that cost more, e.g.
# `poll_interval=0.25 wait_until 15 covers`). Returns 1 if the command never succeeded:
# the caller fails with its own line, which can then say what the last try saw. As with
# `retry`, the words are expanded once, before the first try.
wait_until() {
    local end
    end=$(($(now_us) + $(awk -v s="$1" 'BEGIN { printf "%d", s * 1000000 }')))
    shift
    while :; do
        "$@" && return 0
        [ "$(now_us)" -lt "$end" ] || return 1
        sleep "${poll_interval:-0.05}"
    done
}

# The clock in microseconds (bash's own, whatever the locale's decimal sign).
now_us() { echo "${EPOCHREALTIME//[.,]/}"; }

# Whether the program under test, the process `saver`, still runs.
running() { kill -0 "$saver" 2>/dev/null; }

# For a test whose programs run as an unprivileged user (a compositor refuses root): the
# caller, or "nobody" ($PLIMORA_TEST_USER) for root. Sets `test_user` and
# `as_user_prefix` (`as_user` runs a command so), makes $work/bin, run, home and
# config/plimora that user's, and copies the programs $@ into $work/bin: the build tree
# may lie where that user cannot read. `sanitizer_env` holds the sanitizers' settings, for
# programs started with an environment of their own.
run_as_unprivileged_user() {
    local program name
    if [ "$(id -u)" = 0 ]; then
        test_user=${PLIMORA_TEST_USER:-nobody}
        id -u "$test_user" >/dev/null 2>&1 || fail "there is no user $test_user to run as"
        as_user_prefix=(setpriv --reuid="$test_user" --regid="$(id -gn "$test_user")"
            --clear-groups --)
        chown "$test_user" "$work"
    else
        as_user_prefix=()
    fi
    chmod 755 "$work"
    mkdir -p "$work/bin" "$work/run" "$work/home" "$work/config/plimora"
    for program in "$@"; do
        [ -z "$program" ] || cp "$program" "$work/bin/"
    done
    if [ "$(id -u)" = 0 ]; then
        chown -R "$test_user" "$work/bin" "$work/run" "$work/home" "$work/config"
    fi
    chmod 700 "$work/run"
    sanitizer_env=()
    for name in ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS; do
        if [ -n "${!name:-}" ]; then sanitizer_env+=("$name=${!name}"); fi
    done
}
as_user() { "${as_user_prefix[@]}" "$@"; }
