#!/usr/bin/env bash
# Fails when a file of the drivers holds more than 400 lines of code:
#   file_size.sh ROOT [FOLDER...]
# A driver file does one job; one that grows past this has taken on another, and is split
# by job. Lines of code are the lines left when blank lines and comments are taken out
# (a line that is only a // comment, or inside a /* */ comment). Prints every such file
# with its count. The folders are platform/qt and platform/x11 unless named.
set -euo pipefail
root=$1
shift
cd "$root"
folders=("$@")
[ ${#folders[@]} -gt 0 ] || folders=(platform/qt platform/x11)
most=400
over=""
for folder in "${folders[@]}"; do
    [ -d "$folder" ] || { echo "no $folder below $root" >&2; exit 1; }
    while IFS= read -r file; do
        count=$(awk '
            { line = $0 }
            inBlock { if (line ~ /\*\//) { sub(/.*\*\//, "", line); inBlock = 0 } else next }
            { sub(/^[[:space:]]+/, "", line) }
            line ~ /^\/\*/ { if (line !~ /\*\//) { inBlock = 1 }; next }
            line == "" || line ~ /^\/\// { next }
            { n++ }
            END { print n + 0 }' "$file")
        if [ "$count" -gt "$most" ]; then
            over+="  $file: $count lines of code"$'\n'
        fi
    done < <(find "$folder" -type f \( -name '*.cpp' -o -name '*.h' \) | sort)
done
if [ -n "$over" ]; then
    echo "Driver files over $most lines of code:" >&2
    printf '%s' "$over" >&2
    exit 1
fi
echo "No driver file holds more than $most lines of code"
