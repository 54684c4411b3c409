#!/usr/bin/env bash
# Fails where the build is not what the README's Layout section says of it:
#   layout.sh README ROOT LINKS
# Each row of the Layout table names its folders (first column) and what they use (last
# column: folders, "everything above" for every folder of the rows above, and names
# outside the program, such as Qt, which other checks fence). Below ROOT, a file of a
# folder (the deepest row whose folder holds it: platform/core/x.h is platform/core's,
# platform/x.h the interface's) may include only headers of its own folder and of the
# folders it uses; and the library of each folder that has one (LINKS: one line for
# each, "TARGET TYPE LINKED;LINKED;...", plimora_platform_core being platform/core's)
# links only libraries of folders it uses (or of its own subfolders), and reaches the
# library of every folder it uses, except the platform's interface, which the platform's
# own folders implement, and which a folder that also uses platform/core reaches through
# the core alone. An object library's objects go into the library that links
# them, and reach what it reaches. Every row's folder must be in the tree, and every
# folder that has a library (a library whose folder is in the tree) a row. Prints every
# mismatch.
set -euo pipefail
readme=$1
root=$2
links=$(realpath "$3")

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# The rows: "FOLDER" lines in order (folders), and "FOLDER USED" lines (uses).
awk -v folders="$scratch/folders" -v uses="$scratch/uses" '
    /^## / { inside = ($0 == "## Layout") }
    !inside || !/^\| `/ { next }
    {
        n = split($0, cell, "|")
        first = cell[2]; last = cell[n - 1]
        count = 0
        while (match(first, /`[^`]*`/)) {
            name = substr(first, RSTART + 1, RLENGTH - 2); sub(/\/$/, "", name)
            row[++count] = name
            first = substr(first, RSTART + RLENGTH)
        }
        gsub(/`/, "", last)
        m = split(last, word, ",")
        for (i = 1; i <= count; ++i) {
            order[++rows] = row[i]
            wanted[rows] = ""
            for (j = 1; j <= m; ++j) {
                w = word[j]; gsub(/^[[:space:]]+|[[:space:]]+$/, "", w); sub(/\/$/, "", w)
                wanted[rows] = wanted[rows] "\t" w
            }
            firstOfRow[rows] = rows - i + 1
        }
    }
    END {
        for (r = 1; r <= rows; ++r) { known[order[r]] = 1; print order[r] > folders }
        for (r = 1; r <= rows; ++r) {
            m = split(wanted[r], word, "\t")
            for (j = 2; j <= m; ++j) {
                if (word[j] == "everything above") {
                    for (a = 1; a < firstOfRow[r]; ++a) print order[r], order[a] > uses
                } else if (word[j] in known) {
                    print order[r], word[j] > uses
                }
            }
        }
    }' "$readme"
[ -s "$scratch/folders" ] || { echo "no Layout table in $readme" >&2; exit 1; }
touch "$scratch/uses"
mapfile -t rows <"$scratch/folders"

# The deepest row's folder that holds the path $1 (a file's folder), or nothing.
owner_of() {
    local path=$1 best="" folder
    for folder in "${rows[@]}"; do
        case $path in
        "$folder" | "$folder"/*) [ ${#folder} -gt ${#best} ] && best=$folder ;;
        esac
    done
    echo "$best"
}
uses() { grep -qxF "$1 $2" "$scratch/uses"; }
is_row() {
    local folder
    for folder in "${rows[@]}"; do [ "$folder" = "$1" ] && return 0; done
    return 1
}

found=$scratch/found
: >"$found"
cd "$root"
for folder in "${rows[@]}"; do
    [ -d "$folder" ] || echo "the README's Layout has a row for $folder/, which the tree does not hold"
done >>"$found"
for folder in "${rows[@]}"; do
    [ -d "$folder" ] || continue
    while IFS= read -r file; do
        [ "$(owner_of "$(dirname "$file")")" = "$folder" ] || continue
        sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file" |
            while IFS= read -r included; do
                case $included in */*) ;; *) continue ;; esac
                to=$(owner_of "$(dirname "$included")")
                if [ -n "$to" ] && [ "$to" != "$folder" ] && ! uses "$folder" "$to"; then
                    echo "$folder includes $to ($file: $included), which the README's Layout does not give it"
                fi
            done
    done < <(find "$folder" -type f \( -name '*.h' -o -name '*.cpp' \) | sort)
done >>"$found"

# The libraries: each target's folder, type and linked targets of the program.
folder_of_target() {
    local name=${1#plimora_}
    case $name in
    platform_*) echo "platform/${name#platform_}" ;;
    *) echo "$name" ;;
    esac
}
declare -A target_of type_of linked holder
while read -r target type list; do
    folder=$(folder_of_target "$target")
    if ! is_row "$folder"; then
        # A library of no folder (the whole system's) is not a folder's.
        [ -d "$folder" ] && echo "$folder/ has a library ($target) but no row in the README's Layout" >>"$found"
        continue
    fi
    target_of[$folder]=$target
    type_of[$target]=$type
    linked[$target]=""
    IFS=';' read -ra parts <<<"${list:-}"
    for part in "${parts[@]}"; do
        case $part in plimora_*) linked[$target]+=" $part" ;; esac
    done
done <"$links"
for target in "${!linked[@]}"; do
    for part in ${linked[$target]}; do
        [ "${type_of[$part]:-}" = OBJECT_LIBRARY ] && holder[$part]=$target
    done
done

# What a library reaches: what it links, and what those link, on and on; an object
# library also what the library that holds its objects reaches.
reach() {
    local -A seen=()
    local queue=("$1") at next
    while [ ${#queue[@]} -gt 0 ]; do
        at=${queue[0]}
        queue=("${queue[@]:1}")
        for next in ${linked[$at]:-} ${holder[$at]:-}; do
            if [ -z "${seen[$next]:-}" ]; then
                seen[$next]=1
                queue+=("$next")
            fi
        done
    done
    for at in "${!seen[@]}"; do folder_of_target "$at"; done
}

for folder in "${rows[@]}"; do
    target=${target_of[$folder]:-}
    [ -n "$target" ] || continue
    for part in ${linked[$target]}; do
        to=$(folder_of_target "$part")
        is_row "$to" || continue
        # Objects that join this library, and the libraries of its own subfolders (the
        # platform's parts in the layer's library), are the library itself.
        [ "${holder[$part]:-}" = "$target" ] && continue
        case $to in "$folder"/*) continue ;; esac
        uses "$folder" "$to" ||
            echo "$folder links $to ($target links $part), which the README's Layout does not give it"
    done
    reached=$(reach "$target")
    while read -r _ to; do
        [ -n "${target_of[$to]:-}" ] || continue
        case $folder in "$to"/*) continue ;; esac
        # The interface of a folder that uses the core beside it is the core's part of it,
        # with no driver beneath (a process without the toolkit).
        if [ "$to" = platform ] && uses "$folder" platform/core &&
            grep -qxF platform/core <<<"$reached"; then
            continue
        fi
        grep -qxF "$to" <<<"$reached" ||
            echo "$folder uses $to by the README's Layout, but $target does not link ${target_of[$to]}"
    done < <(grep "^$folder " "$scratch/uses" || true)
done >>"$found"

if [ -s "$found" ]; then
    echo "The build is not what the README's Layout says:" >&2
    sed 's/^/  /' "$found" >&2
    exit 1
fi
echo "The build is what the README's Layout says: ${#rows[@]} folders, $(wc -l <"$scratch/uses") uses"
