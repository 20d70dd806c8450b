#!/usr/bin/env bash
# The .deb as a user gets it: built by CPack, its dependencies taken from the linked libraries, and the
# program in it starting and showing its window.
#   deb_starts.sh <build folder> <folder of the show probe's styles/>
set -euo pipefail
build=$1
probe_plugins=$2
work=$(mktemp -d)
program=
cleanup() {
    [ -n "$program" ] && kill "$program" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; exit 1; }
debs=("$work"/out/dravelin_*.deb)
[ -f "${debs[0]}" ] || { echo "no dravelin_*.deb made"; ls -l "$work/out"; exit 1; }
deb=${debs[0]}

info=$(dpkg-deb -I "$deb")
echo "$info" | grep -E '^ (Package|Version|Architecture|Depends|Recommends):'
depends=$(echo "$info" | sed -n 's/^ Depends: //p')
for library in libqt6core6 libqt6gui6 libqt6widgets6 qt6-qpa-plugins; do
    echo "$depends" | grep -q "\b$library\b" || { echo "Depends lacks $library"; exit 1; }
done

# The description as `dpkg-deb -I` and `apt show` print it: the summary, then the text in words, with no
# separator of a list left in it.
description=$(dpkg-deb -f "$deb" Description)
echo "$description"
summary=$(echo "$description" | head -n 1)
[ "$summary" = "copies files and folder trees (Dutch)" ] || { echo "the summary is '$summary'"; exit 1; }
if echo "$description" | tail -n +2 | grep -q '^ *;'; then
    echo "a line of the description begins with ';'"
    exit 1
fi
text=$(echo "$description" | tail -n +2 | sed 's/^ //' | tr '\n' ' ')
for words in "Copies a folder's files, a folder with all its subfolders" "only where needed; a failed copy never leaves a half-written file."; do
    [[ $text == *"$words"* ]] || { echo "the description lacks: $words"; exit 1; }
done

# A home page the package names leads somewhere: a reserved name (.example, .invalid, .test) does not.
homepage=$(dpkg-deb -f "$deb" Homepage)
if [[ $homepage =~ \.(example|invalid|test|localhost)(/|:|$) ]]; then
    echo "the package's Homepage is no real address: $homepage"
    exit 1
fi

# Debian's own checks of a package, errors and warnings alike: the copyright, changelog and manual
# pages it must have, the description's lines, the permissions, the binary's hardening.
if ! lintian --fail-on error,warning --no-tag-display-limit "$deb" >"$work/lintian.log" 2>&1; then
    grep -v '^running with root privileges' "$work/lintian.log"
    echo "lintian finds the above in the package"
    exit 1
fi
echo "lintian: no error, no warning"

dpkg-deb -x "$deb" "$work/root"
for file in usr/bin/dravelin usr/share/applications/example.dravelin.Dravelin.desktop \
            usr/share/icons/hicolor/scalable/apps/dravelin.svg \
            usr/share/metainfo/example.dravelin.Dravelin.metainfo.xml \
            usr/share/doc/dravelin/copyright usr/share/doc/dravelin/changelog.gz \
            usr/share/man/man1/dravelin.1.gz usr/share/man/nl/man1/dravelin.1.gz; do
    [ -f "$work/root/$file" ] || { echo "the package lacks /$file"; exit 1; }
done
# The changelog's latest entry is this version; the Dutch manual page is the Dutch one.
version=$(dpkg-deb -f "$deb" Version)
logged=$(zcat "$work/root/usr/share/doc/dravelin/changelog.gz" | dpkg-parsechangelog -l - -S Version)
[ "$logged" = "$version" ] || { echo "the changelog's latest version is $logged, the package's $version"; exit 1; }
zcat "$work/root/usr/share/man/nl/man1/dravelin.1.gz" | grep -q '^\.SH BESCHRIJVING' ||
    { echo "the manual page under man/nl is not in Dutch"; exit 1; }

# Start the unpacked program offscreen, wait until its window shows, then end it.
QT_QPA_PLATFORM=offscreen QT_PLUGIN_PATH=$probe_plugins QT_STYLE_OVERRIDE=showprobe \
    "$work/root/usr/bin/dravelin" >"$work/run.log" 2>&1 &
program=$!
for _ in $(seq 300); do
    grep -q '^window shown: Dravelin$' "$work/run.log" && break
    kill -0 "$program" 2>/dev/null || { echo "the program ended by itself:"; cat "$work/run.log"; exit 1; }
    sleep 0.1
done
grep -q '^window shown: Dravelin$' "$work/run.log" || { echo "no window within 30 s:"; cat "$work/run.log"; exit 1; }
echo "window shown: Dravelin"

# A dock ties the window to the menu entry: on X11 by the window's class, which the entry names in
# StartupWMClass; on Wayland by the application id, which is the entry's file name.
entry=$work/root/usr/share/applications/example.dravelin.Dravelin.desktop
wm_class=$(sed -n 's/^StartupWMClass=//p' "$entry")
window_class=$(sed -n 's/^window class: //p' "$work/run.log")
[ -n "$wm_class" ] && [ "$wm_class" = "$window_class" ] ||
    { echo "the entry's StartupWMClass is '$wm_class', the window's class '$window_class'"; exit 1; }
desktop_file=$(sed -n 's/^desktop file: //p' "$work/run.log")
[ "$desktop_file.desktop" = "$(basename "$entry")" ] ||
    { echo "the program names its desktop file '$desktop_file', the package installs $(basename "$entry")"; exit 1; }
echo "the window is tied to its menu entry: class $window_class, desktop file $desktop_file"
kill "$program"
wait "$program" 2>/dev/null || true
program=
