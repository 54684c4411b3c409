#!/usr/bin/env bash
# Fails when the folders of the tree include each other in a circle:
#   include_circles.sh ROOT FOLDER...
# Each `#include "folder/..."` line of a file below ROOT/FOLDER is an edge from the
# file's folder to the included one. A folder is the first part of a path, but the
# platform's drivers (platform/qt, platform/x11) count as folders of their own, beneath
# nothing of the platform's core. Prints the edges of any circle found.
set -euo pipefail
root=$1
shift

folder_of() {
    case $1 in
    platform/qt/*) echo platform/qt ;;
    platform/x11/*) echo platform/x11 ;;
    */*) echo "${1%%/*}" ;;
    *) echo "" ;;
    esac
}

edges=$(mktemp)
trap 'rm -f "$edges"' EXIT
cd "$root"
for start in "$@"; do
    [ -d "$start" ] || continue
    while IFS= read -r file; do
        from=$(folder_of "$file")
        sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file" |
            while IFS= read -r included; do
                to=$(folder_of "$included")
                if [ -n "$to" ] && [ "$to" != "$from" ]; then
                    echo "$from $to"
                fi
            done
    done < <(find "$start" -type f \( -name '*.h' -o -name '*.cpp' \))
done | sort -u >"$edges"

if ! tsort "$edges" >/dev/null 2>"$edges.loop"; then
    echo "The folders include each other in a circle:" >&2
    sed -e 's/^tsort: .*: input contains a loop:$/  a circle through:/' -e 's/^tsort: /    /' \
        "$edges.loop" >&2
    echo "Edges (folder, the folder it includes):" >&2
    sed 's/^/  /' "$edges" >&2
    rm -f "$edges.loop"
    exit 1
fi
rm -f "$edges.loop"
echo "No circle among $(cut -d' ' -f1 "$edges" | sort -u | wc -l) including folders, $(wc -l <"$edges") edges"
