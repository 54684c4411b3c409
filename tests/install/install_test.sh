#!/usr/bin/env bash
# What installing the build puts where:
#   install_test.sh tree BUILD_DIR              cmake --install into a temporary prefix, then
#                                               the installed quenva-render writes a picture
#   install_test.sh package BUILD_DIR VERSION   cpack writes the Debian package; its fields
#                                               and contents
#   install_test.sh debian BUILD_DIR VERSION    dpkg-buildpackage builds the source and
#                                               binary packages from debian/, in a copy of
#                                               the tree; lintian and appstreamcli find
#                                               nothing in them, their files and versions
set -euo pipefail

mode=$1
build=$2
version=${3:-}
source=$(cd "$(dirname "$0")/../.." && pwd)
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
    lib/pam.d/plimora
    libexec/plimora/quenva-locker
    share/applications/plimora.desktop
    share/doc-base/plimora.plimora
    share/doc/plimora/README.md
    share/doc/plimora/changelog.gz
    share/doc/plimora/copyright
    share/doc/plimora/help.html
    share/icons/hicolor/scalable/apps/plimora.svg
    share/man/man1/quenva-render.1.gz
    share/man/man6/quenva.6.gz
    share/metainfo/example.c_seed_e81a147d.plimora.metainfo.xml
    share/xscreensaver/config/quenva.xml
)
icon_sizes=(16 24 32 48 64 128 256)
for size in "${icon_sizes[@]}"; do
    expected+=("share/icons/hicolor/${size}x${size}/apps/plimora.png")
done
metainfo=share/metainfo/example.c_seed_e81a147d.plimora.metainfo.xml

# $1: the folder for the package; makes it and sets deb.
make_package() {
    cpack --config "$build/CPackConfig.cmake" -B "$1" >"$work/cpack.log" 2>&1 ||
        fail "cpack failed: $(cat "$work/cpack.log")"
    deb=$1/plimora_${version}_$(dpkg --print-architecture).deb
    [ -f "$deb" ] || fail "no $(basename "$deb"): $(ls "$1")"
}

# $1: the installed root (the prefix, holding bin/ and share/). Every place that shows the
# version shows this one: both programs' --version, the about line that the program holds,
# the manual pages, the metainfo's release and the changelog's latest entry.
check_versions() {
    local root=$1 program page
    for program in quenva quenva-render; do
        [ "$("$root/bin/$program" --version)" = "$program (Plimora) $version" ] ||
            fail "$program --version says $("$root/bin/$program" --version)"
    done
    grep -aq "Plimora $version, spirals in a turning palette" "$root/bin/quenva" ||
        fail "the about line is not \"Plimora $version, ...\": $(grep -ao 'Plimora [^,]*, spirals' "$root/bin/quenva")"
    for page in man6/quenva.6 man1/quenva-render.1; do
        zcat "$root/share/man/$page.gz" | grep -q "^\.TH .* \"Plimora $version\" " ||
            fail "$page's header: $(zcat "$root/share/man/$page.gz" | grep '^\.TH')"
    done
    [ "$(xmllint --xpath 'string(/component/releases/release[1]/@version)' "$root/$metainfo")" = "$version" ] ||
        fail "the metainfo's latest release is not $version"
    [ "$(zcat "$root/share/doc/plimora/changelog.gz" | head -n 1)" = "plimora ($version) unstable; urgency=medium" ] ||
        fail "the changelog starts: $(zcat "$root/share/doc/plimora/changelog.gz" | head -n 1)"
}

# $1: validate (a metainfo file) or validate-tree (an installed root, whose metainfo is
# checked with the desktop entry and icons it names). appstreamcli finds no error, warning
# or hint, but the one that a project without a public address of its own cannot mend: its
# component id is the reverse of the contact address's domain, whose top level ".example"
# the validator does not know.
check_metainfo() {
    local log=$work/appstream.log status=0
    appstreamcli "$1" --no-net --pedantic --no-color "$2" >"$log" 2>&1 || status=$?
    cat "$log"
    [ "$status" = 0 ] || fail "appstreamcli $1 failed with status $status"
    ! grep -E '^ *[EWIP]: ' "$log" | grep -v ' cid-maybe-not-rdns ' ||
        fail "appstreamcli $1 has findings beyond cid-maybe-not-rdns"
}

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

    # The drawn icon and its sizes, each made from it.
    xmllint --noout "$prefix/share/icons/hicolor/scalable/apps/plimora.svg" ||
        fail "the scalable icon is not well-formed XML"
    for size in "${icon_sizes[@]}"; do
        icon=$prefix/share/icons/hicolor/${size}x${size}/apps/plimora.png
        file "$icon" | grep -q "PNG image data, $size x $size, 8-bit/color RGBA" ||
            fail "icon: $(file "$icon")"
    done

    check_metainfo validate "$prefix/$metainfo"
    [ "$(xmllint --xpath 'string(/component/launchable[@type="desktop-id"])' "$prefix/$metainfo")" = plimora.desktop ] &&
        [ "$(xmllint --xpath 'string(/component/provides/binary[1])' "$prefix/$metainfo")" = quenva ] &&
        [ "$(xmllint --xpath 'string(/component/provides/binary[2])' "$prefix/$metainfo")" = quenva-render ] ||
        fail "the metainfo does not launch plimora.desktop and provide both programs"
    check_versions "$prefix"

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

    # The manual pages: compressed without name or time stamp, found by man under the
    # prefix, and rendered without a warning of any kind (groff -ww).
    for page in man6/quenva.6 man1/quenva-render.1; do
        file "$prefix/share/man/$page.gz" | grep -q 'max compression' ||
            fail "$page.gz is not gzip -9: $(file "$prefix/share/man/$page.gz")"
        # The header's flags (no file name) and time stamp are all zero.
        [ "$(od -An -tu1 -j3 -N5 "$prefix/share/man/$page.gz" | tr -s ' ')" = " 0 0 0 0 0" ] ||
            fail "$page.gz carries a name or a time stamp"
        warnings=$(MANWIDTH=80 man --warnings=w -l "$prefix/share/man/$page.gz" 2>&1 >/dev/null)
        [ -z "$warnings" ] || fail "man warns about $page: $warnings"
        MANWIDTH=80 man -l "$prefix/share/man/$page.gz" 2>/dev/null | grep -q '^EXIT STATUS' ||
            fail "$page has no EXIT STATUS section"
    done
    [ "$(MANPATH=$prefix/share/man man -w quenva)" = "$prefix/share/man/man6/quenva.6.gz" ] ||
        fail "man quenva does not find quenva(6): $(MANPATH=$prefix/share/man man -w quenva 2>&1)"
    # Every variable that the program reads is in its manual page: those that Qt reads for
    # it, the one that the module's window comes by, and each that the code asks for by name.
    read_by_name=$(cd "$source" && grep -rhoE 'getenv\("[A-Za-z_][A-Za-z0-9_]*"\)' \
        app platform shell saver dialogs settings pattern palette resources |
        sed 's/.*("\(.*\)")/\1/' | sort -u)
    for variable in WAYLAND_DISPLAY QT_QPA_PLATFORM XSCREENSAVER_WINDOW $read_by_name; do
        MANWIDTH=200 man -l "$prefix/share/man/man6/quenva.6.gz" 2>/dev/null |
            sed -n '/^ENVIRONMENT/,/^EXIT STATUS/p' | grep -qw "$variable" ||
            fail "quenva(6) does not name $variable under ENVIRONMENT"
    done

    # Every option that a program's help lists is in the OPTIONS of its manual page: the
    # setting options of quenva's help (generated from the settings' table) with their
    # flags' no- forms, and every option of quenva-render's.
    page_options() {
        MANWIDTH=200 man -l "$prefix/share/man/$1.gz" 2>/dev/null | sed -n '/^OPTIONS/,/^[A-Z]/p'
    }
    quenva_options=$(page_options man6/quenva.6)
    settings=$("$prefix/bin/quenva" --help | sed -n '/^Setting options/,/^$/p' |
        grep -oE '^  -(\[no-\])?[a-z-]+' | sed 's/^  -//')
    [ "$(wc -l <<<"$settings")" -ge 20 ] || fail "quenva --help lists no setting options: $settings"
    for option in window fps help version $settings; do
        case $option in
        \[no-\]*) names="${option#\[no-\]} no-${option#\[no-\]}" ;;
        *) names=$option ;;
        esac
        for name in $names; do
            grep -qE -- "(^|[ ,(])--?$name( |,|$)" <<<"$quenva_options" ||
                fail "quenva(6) has no $name under OPTIONS"
        done
    done
    render_options=$(page_options man1/quenva-render.1)
    for option in $("$prefix/bin/quenva-render" --help | grep -oE '^  --[a-z-]+') \
        $(sed 's/^\[no-\]//; s/^/--/' <<<"$settings"); do
        grep -qE -- "(^|[ ,])$option( |,|\.|$)" <<<"$render_options" ||
            fail "quenva-render(1) has no $option under OPTIONS"
    done

    docs=$prefix/share/doc/plimora
    cmp -s "$docs/README.md" "$source/README.md" || fail "the installed README.md differs"
    grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
        "$docs/copyright" && grep -qx 'License: MIT' "$docs/copyright" &&
        grep -qx 'Copyright: [0-9]\{4\} the Plimora developers' "$docs/copyright" ||
        fail "the copyright file is not the MIT licence in Debian's form: $(cat "$docs/copyright")"
    grep -qx 'Copyright the Plimora developers' "$source/LICENSE" ||
        fail "LICENSE does not state the copyright"
    # The licence text is LICENSE's, word for word.
    diff <(sed -n '/^Permission/,$p' "$source/LICENSE" | grep -v '^$') \
        <(sed -n '/^ Permission/,$p' "$docs/copyright" | sed 's/^ //' | grep -vx '\.') ||
        fail "the copyright file's licence text differs from LICENSE"
    ;;
package)
    make_package "$work"
    [ "$(dpkg-deb -f "$deb" Package)" = plimora ] || fail "package name $(dpkg-deb -f "$deb" Package)"
    dpkg-deb -f "$deb" Maintainer | grep -q '<maintainers@users\.noreply\.' ||
        fail "maintainer $(dpkg-deb -f "$deb" Maintainer)"
    depends=$(dpkg-deb -f "$deb" Depends)
    # shellcheck disable=SC2086 # the X11 driver's libraries, where it is built, as words
    for library in libqt6core6 libqt6gui6 libqt6widgets6 libpng16-16 libgif7 \
        ${PLIMORA_X11_LIBRARIES-libx11-6 libxext6 libxcomposite1 libxrandr2} libc6 \
        qt6-wayland; do
        grep -Eq "(^|, )$library( |,|$)" <<<"$depends" || fail "Depends lacks $library: $depends"
    done
    # The same files as the tree, under /usr.
    check_file_list "$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $NF}' | sed 's|^\./usr/||')"
    [ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "version $(dpkg-deb -f "$deb" Version)"
    dpkg-deb -x "$deb" "$work/root"
    check_versions "$work/root/usr"
    ;;
debian)
    # The package is built from a copy of the tree (dpkg-buildpackage writes beside the
    # source folder), in the build folder, whose fixed place lets a compiler cache find
    # the last build's objects. The checkout must stay as it was.
    top=$build/debian-package
    rm -rf "$top"
    mkdir -p "$top/plimora"
    in_git=false
    if git -C "$source" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        in_git=true
        checkout_status=$(git -C "$source" status --porcelain)
        (cd "$source" && git ls-files -z --cached --others --exclude-standard |
            xargs -0 cp -a --parents -t "$top/plimora")
    else
        tar -C "$source" --exclude=./build -cf - . | tar -C "$top/plimora" -xf -
    fi
    # Lean: no tests inside the package build (they run here, in scripts/test), and as
    # many compilations at once as the test command runs, at most the 4 processors that
    # the test claims from it (tests/install/CMakeLists.txt).
    jobs=${JOBS:-$(nproc)}
    [ "$jobs" -le 4 ] || jobs=4
    started=$(date +%s)
    (cd "$top/plimora" && DEB_BUILD_OPTIONS="nocheck parallel=$jobs" dpkg-buildpackage -us -uc) \
        >"$top/build.log" 2>&1 || fail "dpkg-buildpackage failed: $(tail -n 40 "$top/build.log")"
    echo "dpkg-buildpackage took $(($(date +%s) - started)) s"
    if $in_git; then
        [ "$(git -C "$source" status --porcelain)" = "$checkout_status" ] ||
            fail "building the package changed the checkout: $(git -C "$source" status --porcelain)"
    fi

    arch=$(dpkg --print-architecture)
    deb=$top/plimora_${version}_$arch.deb
    dbgsym=$top/plimora-dbgsym_${version}_$arch.deb
    dsc=$top/plimora_$version.dsc
    for result in "$deb" "$dbgsym" "$dsc" "$top/plimora_${version}_$arch.changes"; do
        [ -f "$result" ] || fail "no $(basename "$result"): $(ls "$top")"
    done
    grep -qx "Version: $version" "$dsc" || fail "the .dsc's version: $(grep '^Version' "$dsc")"
    [ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "version $(dpkg-deb -f "$deb" Version)"

    # Lintian, pedantic and with its informational tags, over the source package, the
    # binary packages and the upload: nothing may be found that debian/ does not override
    # with its reason. Lintian's own notice about running as root is not a finding.
    status=0
    lintian -I --pedantic --tag-display-limit 0 "$top/plimora_${version}_$arch.changes" \
        >"$top/lintian.log" 2>&1 || status=$?
    grep -v '^running with root privileges' "$top/lintian.log" || true
    [ "$status" = 0 ] || fail "lintian failed with status $status"
    ! grep -qE '^[EWIP]: ' "$top/lintian.log" || fail "lintian has findings"

    # The same files as the tree and the CPack package, the programs stripped, and their
    # debugging symbols in plimora-dbgsym, found by the programs' build ids.
    check_file_list "$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $NF}' | sed 's|^\./usr/||')"
    dpkg-deb -x "$deb" "$work/root"
    dpkg-deb -x "$dbgsym" "$work/dbgsym"
    for program in quenva quenva-render; do
        file "$work/root/usr/bin/$program" | grep -q ', stripped$' ||
            fail "$program is not stripped: $(file "$work/root/usr/bin/$program")"
        id=$(file "$work/root/usr/bin/$program" | sed -n 's/.*BuildID\[sha1\]=\([0-9a-f]*\).*/\1/p')
        [ -f "$work/dbgsym/usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug" ] ||
            fail "plimora-dbgsym has no symbols for $program (build id $id)"
    done
    check_metainfo validate "$work/root/usr/$metainfo"
    check_metainfo validate-tree "$work/root"
    check_versions "$work/root/usr"
    ;;
*)
    fail "unknown mode"
    ;;
esac
