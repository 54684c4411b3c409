#!/usr/bin/env bash
# facts_fence.sh FACTS ROOT: fails where a file below ROOT/platform spells out one of the
# program's facts (each quoted value of FACTS, resources/program_facts.h) in a string
# literal, as a word of its own ("/plimora", "quenva: %s"; not a longer name of the
# platform's own, such as "plimora-frame"): the platform takes them from the record that
# the program hands over. Comments may name them.
set -euo pipefail
facts=$1
root=$2
values=$(sed -n 's/^[[:space:]]*\.[A-Za-z]* = "\([^"]*\)",.*/\1/p' "$facts")
[ -n "$values" ] || { echo "no facts in $facts" >&2; exit 1; }
found=$(while IFS= read -r value; do
    grep -rnF --include='*.cpp' --include='*.h' "$value" "$root/platform" |
        awk -v v="$value" '
            # A character that would make the fact part of a longer name.
            function joins(c) { return c ~ /[A-Za-z0-9_.-]/ }
            {
                code = $0
                sub(/^[^:]*:[0-9]+:/, "", code)
                sub(/\/\/.*$/, "", code) # a comment of its own, or after the code
                while (match(code, /"[^"]*"/)) {
                    literal = substr(code, RSTART + 1, RLENGTH - 2)
                    code = substr(code, RSTART + RLENGTH)
                    rest = literal
                    while ((at = index(rest, v)) > 0) {
                        before = at > 1 ? substr(rest, at - 1, 1) : ""
                        after = substr(rest, at + length(v), 1)
                        if (!joins(before) && !joins(after)) { print; next }
                        rest = substr(rest, at + 1)
                    }
                }
            }' || true
done <<<"$values")
if [ -n "$found" ]; then
    echo "The platform spells out the program's facts:" >&2
    while IFS= read -r line; do echo "  ${line#"$root"/}"; done <<<"$found" >&2
    exit 1
fi
echo "The platform spells out none of the program's $(wc -l <<<"$values") facts"
