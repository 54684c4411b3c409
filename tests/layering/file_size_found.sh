#!/usr/bin/env bash
# Shows that file_size.sh counts lines of code, not lines: a driver file of 400 lines of
# code among comments and blank lines passes, and one more line of code fails it, named
# with its count.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/platform/qt" "$work/platform/x11"
file="$work/platform/qt/long.cpp"
{
    echo "// A file of the fixture."
    echo "/* A comment"
    echo "   of several lines */"
    for i in $(seq 1 400); do
        echo "int value$i = $i; // a code line with a comment after it"
        echo ""
        echo "    // a comment line"
    done
} >"$file"
if ! bash "$here/file_size.sh" "$work" >/dev/null 2>&1; then
    echo "400 lines of code among comments were refused" >&2
    exit 1
fi
echo "int value401 = 401;" >>"$file"
if bash "$here/file_size.sh" "$work" >"$work/out" 2>&1; then
    echo "401 lines of code passed" >&2
    exit 1
fi
grep -q "platform/qt/long.cpp: 401 lines of code" "$work/out" || {
    echo "the file over the limit was not named with its count:" >&2
    cat "$work/out" >&2
    exit 1
}
echo "file_size.sh passes 400 lines of code and refuses 401"
