#!/usr/bin/env bash
# Fails when a file of the program's libraries outside the X11 driver and the locker
# includes an Xlib header: xlib_fence.sh ROOT FOLDER... Xlib's headers lie on the compiler's own path, so
# the build cannot keep them out as it keeps Qt's; this looks at the includes instead.
# (The end-to-end tests' X clients and the floor benchmark are programs of their own.)
set -euo pipefail
root=$1
shift
cd "$root"
found=$(for folder in "$@"; do
    [ -d "$folder" ] || continue
    grep -rlE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<X11/' "$folder" \
        --include='*.cpp' --include='*.h' || true
done | grep -v -e '^platform/x11/' -e '^locker/' || true)
if [ -n "$found" ]; then
    echo "Xlib's headers are included outside platform/x11 and locker/:" >&2
    sed 's/^/  /' <<<"$found" >&2
    exit 1
fi
echo "Xlib's headers reach only the X11 driver and the locker"
