#!/usr/bin/env bash
# qt_fence.sh CMAKE BUILD_DIR: a file that includes <QWidget> builds against Qt itself
# (so the probe is sound), and fails against the subsystems' libraries for want of the
# header.
set -uo pipefail
cmake=$1
build=$2
out=$(mktemp)
trap 'rm -f "$out"' EXIT
if ! "$cmake" --build "$build" --target qt_fence_qt >"$out" 2>&1; then
    echo "FAIL: the probe does not build even against Qt:" >&2
    cat "$out" >&2
    exit 1
fi
if "$cmake" --build "$build" --target qt_fence_subsystems >"$out" 2>&1; then
    echo "FAIL: a file that includes <QWidget> builds against the subsystems' libraries" >&2
    exit 1
fi
if ! grep -Eq "QWidget('| ). *(No such file|file not found)|QWidget: No such file" "$out"; then
    echo "FAIL: the probe failed, but not for want of the Qt header:" >&2
    cat "$out" >&2
    exit 1
fi
echo "Qt's headers reach only the platform driver"
