#!/usr/bin/env bash
# Fails when the files of one folder include each other in a circle:
#   file_circles.sh ROOT FOLDER...
# A file is a header and its source together (x.h and x.cpp are the file x); each
# `#include "FOLDER/y.h"` line of a file of FOLDER is an edge from it to y. Includes of
# other folders are the folders' check (include_circles.sh). Prints the circle found.
set -euo pipefail
root=$1
shift

cd "$root"
status=0
for folder in "$@"; do
    [ -d "$folder" ] || { echo "no folder $folder below $root" >&2; exit 1; }
    edges=$(mktemp)
    while IFS= read -r path; do
        name=$(basename "$path")
        from=${name%.*}
        # Every file is a node, so that one including nothing is seen too.
        echo "$from $from"
        sed -n "s|^[[:space:]]*#[[:space:]]*include[[:space:]]*\"$folder/\([^/\"]*\)\.h\".*|\1|p" \
            "$path" | while IFS= read -r to; do
            if [ "$to" != "$from" ]; then echo "$from $to"; fi
        done
    done < <(find "$folder" -maxdepth 1 -type f \( -name '*.h' -o -name '*.cpp' \) | sort) |
        sort -u >"$edges"
    if ! tsort "$edges" >/dev/null 2>"$edges.loop"; then
        echo "The files of $folder include each other in a circle:" >&2
        sed -e 's/^tsort: .*: input contains a loop:$/  a circle through:/' -e 's/^tsort: /    /' \
            "$edges.loop" >&2
        status=1
    else
        echo "No circle among the $(cut -d' ' -f1 "$edges" | sort -u | wc -l) files of $folder"
    fi
    rm -f "$edges" "$edges.loop"
done
exit $status
