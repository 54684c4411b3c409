#!/usr/bin/env bash
# Fails when the program holds a toolkit or OpenGL library in its address space: any of
# the shared libraries it needs, or that those need in turn (as the dynamic loader finds
# them), is one of Qt's, OpenGL's, EGL's, GLX's or Mesa's:
#   locker_libraries.sh PROGRAM
# The locker must stay that small: nothing of the drawing's runs in the process that holds
# the screen.
set -euo pipefail
program=$1
[ -x "$program" ] || { echo "no program $program" >&2; exit 1; }
needed=$(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
[ -n "$needed" ] || { echo "$program needs no shared library at all: not a dynamic program?" >&2; exit 1; }
loaded=$(ldd "$program" | awk '{print $1}')
found=$(printf '%s\n%s\n' "$needed" "$loaded" | sort -u |
    grep -E '^lib(Qt[0-9]|GL|EGL|GLX|GLES|OpenGL|gbm|drm|wayland)' || true)
if [ -n "$found" ]; then
    echo "$program loads a library of the toolkit or of OpenGL:" >&2
    sed 's/^/  /' <<<"$found" >&2
    exit 1
fi
echo "$program needs: $(tr '\n' ' ' <<<"$needed")"
