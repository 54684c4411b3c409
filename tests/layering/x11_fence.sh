#!/usr/bin/env bash
# Fails when a file of the X11 driver includes a Qt header or one of the Qt driver's:
#   x11_fence.sh ROOT
# The X11 driver is a library without Qt, which the Qt driver calls through the X11
# driver's own header and hands what it needs of Qt; it never reaches back. Prints every
# such include.
set -euo pipefail
root=$1
cd "$root"
[ -d platform/x11 ] || { echo "no platform/x11 below $root" >&2; exit 1; }
found=$(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*(<(Q|qpa/)|"platform/qt/)' \
    platform/x11 --include='*.cpp' --include='*.h' || true)
if [ -n "$found" ]; then
    echo "The X11 driver includes Qt's headers or the Qt driver's:" >&2
    sed 's/^/  /' <<<"$found" >&2
    exit 1
fi
echo "The X11 driver includes nothing of Qt's nor of the Qt driver's"
