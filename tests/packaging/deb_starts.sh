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

dpkg-deb -x "$deb" "$work/root"
for file in usr/bin/dravelin usr/share/applications/example.dravelin.Dravelin.desktop \
            usr/share/icons/hicolor/scalable/apps/dravelin.svg \
            usr/share/metainfo/example.dravelin.Dravelin.metainfo.xml; do
    [ -f "$work/root/$file" ] || { echo "the package lacks /$file"; exit 1; }
done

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
kill "$program"
wait "$program" 2>/dev/null || true
program=
