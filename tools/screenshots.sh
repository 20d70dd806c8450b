#!/usr/bin/env bash
# Takes the screenshots of the user guide (docs/screenshots/) and of the README: the real window,
# walked through the four steps of a copy on a small demonstration tree, on a virtual screen (Xvfb) with
# a small window manager (openbox), so that the window is maximised as on a desktop.
#
#   bash tools/screenshots.sh                       the guide's set, 1920 × 1080
#   bash tools/screenshots.sh <folder> <W>x<H> [<scale>]  one set at another size, for instance
#   bash tools/screenshots.sh /tmp/4k 3840x2160 2   a 4K screen at a device pixel ratio of 2
#   bash tools/screenshots.sh --sizes               docs/screenshots/sizes/: the chosen source and the
#                                                   paste panel with its exclusion list on five screens
#   bash tools/screenshots.sh --refusal             docs/screenshots/sizes/: a tree onto an exFAT stick
#                                                   that cannot hold all of it, before and after Start,
#                                                   at 1024 × 768 and 800 × 600 (root: it mounts the stick)
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${1:-}" = --refusal ]; then
    sizes=docs/screenshots/sizes
    mkdir -p "$sizes"
    bash tools/setup.sh exfatprogs exfat-fuse
    for size in 1024x768 800x600; do
        work=$(mktemp -d)
        truncate -s 32M "$work/stick.img"
        mkfs.exfat "$work/stick.img" >/dev/null
        loop=$(losetup --find --show "$work/stick.img")
        mkdir "$work/stick"
        mount.exfat-fuse "$loop" "$work/stick"
        bash "$PWD/tools/screenshots.sh" "$work/set" "$size" 1 "$work/stick" || true
        umount "$work/stick"
        losetup -d "$loop"
        cp "$work/set/weigering-voor-start.png" "$sizes/$size-weigering-voor-start.png"
        cp "$work/set/weigering-na-start.png" "$sizes/$size-weigering-na-start.png"
        rm -rf "$work"
    done
    exit 0
fi
if [ "${1:-}" = --sizes ]; then
    sizes=docs/screenshots/sizes
    mkdir -p "$sizes"
    for screen in 800x600:1 1366x768:1 1920x1080:1 2560x1440:1 3840x2160:2; do
        size=${screen%:*}
        scale=${screen#*:}
        name=$size
        [ "$scale" = 1 ] || name=$size-schaal-$scale
        set_folder=$(mktemp -d)
        bash "$PWD/tools/screenshots.sh" "$set_folder" "$size" "$scale"
        cp "$set_folder/2-bron.png" "$sizes/$name-bron.png"
        cp "$set_folder/7-uitsluiten.png" "$sizes/$name-uitsluiten.png"
        rm -rf "$set_folder"
    done
    exit 0
fi
out=${1:-docs/screenshots}
size=${2:-1920x1080}
scale=${3:-1}
stick=${4:-}

# A display, a window manager, import for the pictures, and xdpyinfo to know when the display is up.
bash tools/setup.sh xvfb openbox imagemagick x11-utils

cmake --preset tour >/dev/null
cmake --build --preset tour --target dravelin_tour

# A display number nobody uses.
display=:57
while [ -e "/tmp/.X11-unix/X${display#:}" ] || [ -e "/tmp/.X${display#:}-lock" ]; do
    display=":$(( ${display#:} + 1 ))"
done
Xvfb "$display" -screen 0 "${size}x24" -nolisten tcp &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true' EXIT
for _ in $(seq 50); do
    DISPLAY=$display xdpyinfo >/dev/null 2>&1 && break
    sleep 0.1
done
DISPLAY=$display openbox &
openbox_pid=$!
# The window manager first, so that it does not lose its display under it.
trap 'kill "$openbox_pid" 2>/dev/null; wait "$openbox_pid" 2>/dev/null; kill "$xvfb" 2>/dev/null || true' EXIT
sleep 1

mkdir -p "$out"
DISPLAY=$display QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=$scale LANG=nl_NL.UTF-8 \
    timeout 120 build/tour/dravelin_tour "$out" ${stick:+--stick "$stick"}
