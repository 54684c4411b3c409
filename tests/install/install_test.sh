#!/usr/bin/env bash
# What installing the build puts where:
#   install_test.sh tree BUILD_DIR              cmake --install into a temporary prefix, then
#                                               the installed quenva-render writes a picture
#   install_test.sh package BUILD_DIR VERSION   cpack writes the Debian package; its fields
#                                               and contents
set -euo pipefail

mode=$1
build=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
    echo "FAIL (install $mode): $*" >&2
    exit 1
}

# Every installed file, below the prefix; nothing else may be installed (no test, bench,
# fuzz target or build tool).
expected=(
    bin/quenva
    bin/quenva-render
    share/applications/plimora.desktop
    share/doc/plimora/help.html
    share/icons/hicolor/32x32/apps/plimora.png
    share/icons/hicolor/64x64/apps/plimora.png
    share/xscreensaver/config/quenva.xml
)

# $1: the actual list, one path a line.
check_file_list() {
    local want
    want=$(printf '%s\n' "${expected[@]}" | sort)
    [ "$(sort <<<"$1")" = "$want" ] || fail "installed files differ: $(diff <(echo "$want") <(sort <<<"$1") || true)"
}

case $mode in
tree)
    prefix=$work/usr
    cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 ||
        fail "cmake --install failed: $(cat "$work/install.log")"
    check_file_list "$(cd "$prefix" && find . -type f -printf '%P\n')"
    for program in quenva quenva-render; do
        [ -x "$prefix/bin/$program" ] || fail "bin/$program is not executable"
    done

    # The installed program runs from its installed place, with a profile of its own.
    : >"$work/control.ini"
    (cd "$work" && "$prefix/bin/quenva-render" --size 64x48 --ms 300 --time 1000 \
        --profile "$work/control.ini" --out x.png) >"$work/render.log" 2>&1 ||
        fail "the installed quenva-render failed: $(cat "$work/render.log")"
    file "$work/x.png" | grep -q 'PNG image data, 64 x 48, 8-bit colormap' ||
        fail "no picture: $(file "$work/x.png")"

    for size in 32 64; do
        icon=$prefix/share/icons/hicolor/${size}x${size}/apps/plimora.png
        file "$icon" | grep -q "PNG image data, $size x $size" || fail "icon: $(file "$icon")"
    done

    desktop=$prefix/share/applications/plimora.desktop
    desktop-file-validate "$desktop" || fail "the desktop entry is not valid"
    for line in 'Name=Plimora' 'Exec=quenva /c' 'Icon=plimora'; do
        grep -qx "$line" "$desktop" || fail "the desktop entry lacks $line"
    done

    module=$prefix/share/xscreensaver/config/quenva.xml
    xmllint --noout "$module" || fail "the module description is not well-formed XML"
    [ "$(xmllint --xpath 'string(/screensaver/@name)' "$module")" = quenva ] &&
        [ "$(xmllint --xpath 'string(/screensaver/@_label)' "$module")" = Plimora ] &&
        [ "$(xmllint --xpath 'string(/screensaver/command/@arg)' "$module")" = -root ] &&
        [ -n "$(xmllint --xpath 'normalize-space(/screensaver/_description)' "$module")" ] ||
        fail "the module description does not name quenva as Plimora with a description"

    # Every link of the help page leads to a topic on it.
    help=$prefix/share/doc/plimora/help.html
    for target in $(grep -o 'href="#[^"]*"' "$help" | sed 's/href="#\(.*\)"/\1/' | sort -u); do
        grep -q "id=\"$target\"" "$help" || fail "the help page's link #$target leads nowhere"
    done
    grep -q '<title>Plimora Help</title>' "$help" || fail "the help page has no title"
    ;;
package)
    version=$3
    cpack --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 ||
        fail "cpack failed: $(cat "$work/cpack.log")"
    deb=$work/plimora_${version}_$(dpkg --print-architecture).deb
    [ -f "$deb" ] || fail "no $(basename "$deb"): $(ls "$work")"
    [ "$(dpkg-deb -f "$deb" Package)" = plimora ] || fail "package name $(dpkg-deb -f "$deb" Package)"
    dpkg-deb -f "$deb" Maintainer | grep -q '<maintainers@users\.noreply\.' ||
        fail "maintainer $(dpkg-deb -f "$deb" Maintainer)"
    depends=$(dpkg-deb -f "$deb" Depends)
    for library in libqt6core6 libqt6gui6 libqt6widgets6 libpng16-16 libgif7 libx11-6 libxext6 libc6; do
        grep -Eq "(^|, )$library( |,|$)" <<<"$depends" || fail "Depends lacks $library: $depends"
    done
    # The same files as the tree, under /usr.
    check_file_list "$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $NF}' | sed 's|^\./usr/||')"
    ;;
*)
    fail "unknown mode"
    ;;
esac
