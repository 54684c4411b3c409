#!/usr/bin/env bash
# layout_found.sh LAYOUT_SH FIXTURE: the Layout check fails on the fixture, and names
# exactly the mismatches that the fixture holds (FIXTURE/expected.txt), one a line.
set -uo pipefail
check=$1
fixture=$2
out=$(mktemp)
trap 'rm -f "$out"' EXIT
if bash "$check" "$fixture/README.md" "$fixture" "$fixture/links.txt" 2>"$out" >/dev/null; then
    echo "FAIL: the check passed a tree whose build is not what its Layout says" >&2
    exit 1
fi
if ! diff <(sed -n 's/^  //p' "$out") "$fixture/expected.txt" >&2; then
    echo "FAIL: the check did not name the fixture's mismatches as above (< named, > expected):" >&2
    cat "$out" >&2
    exit 1
fi
echo "The check names each of the fixture's $(wc -l <"$fixture/expected.txt") mismatches"
