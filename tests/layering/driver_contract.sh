#!/usr/bin/env bash
# The drivers reach the core only through its driver contract: no file of platform/qt or
# platform/x11 includes a header of platform/core other than the contract's, nor touches
# a window record. Usage: driver_contract.sh ROOT [PENDING]
#   ROOT     the tree whose platform/qt and platform/x11 are checked
#   PENDING  a file of "path what" lines (path from ROOT; what is a core header's name or
#            "records"): uses that are known and not yet moved to the contract. A use that
#            is not listed fails the check, and so does a listed one that is gone, so the
#            list stays what the tree still holds.
set -euo pipefail
root=$1
pending=${2:-/dev/null}
contract="window_driver.h loop_driver.h dialog_driver.h help_driver.h display_driver.h window_system.h"

found=$(mktemp)
trap 'rm -f "$found"' EXIT
for folder in platform/qt platform/x11; do
    [ -d "$root/$folder" ] || continue
    while IFS= read -r file; do
        path=${file#"$root"/}
        while IFS= read -r header; do
            case " $contract " in
            *" $header "*) ;;
            *) echo "$path $header" >>"$found" ;;
            esac
        done < <(sed -n 's|^[[:space:]]*#[[:space:]]*include[[:space:]]*"platform/core/\([^"]*\)".*|\1|p' "$file")
        if grep -Eq '\b(WindowRecord|FindWindowRecord|ForEachWindowRecord|NewWindowRecord)\b' "$file"; then
            echo "$path records" >>"$found"
        fi
    done < <(find "$root/$folder" -type f \( -name '*.cpp' -o -name '*.h' \) | sort)
done

status=0
while IFS= read -r use; do
    if ! grep -qxF "$use" "$pending"; then
        echo "outside the driver contract: $use"
        status=1
    fi
done < <(sort -u "$found")
while IFS= read -r use; do
    case "$use" in "" | "#"*) continue ;; esac
    if ! grep -qxF "$use" "$found"; then
        echo "listed as pending but gone (take it off the list): $use"
        status=1
    fi
done <"$pending"
exit $status
