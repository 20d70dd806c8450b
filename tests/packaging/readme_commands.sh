#!/usr/bin/env bash
# The README's commands as a newcomer types them, in a fresh copy of the source with no build folder:
# the first command must build the program and open its window, and each install step must leave what
# the next one names.
#   readme_commands.sh <source folder> <folder of the show probe's styles/>
set -euo pipefail
source_root=$1
probe_plugins=$2
work=$(mktemp -d)
program=
cleanup() {
    [ -n "$program" ] && kill -- "-$program" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "$*"
    exit 1
}

# The commands are read from the README itself, so that what is tested is what it says.
readme=$source_root/README.md
start_command=$(awk '/^```/ { block++; next } block == 1 { sub(/[ \t]*#.*/, ""); print; exit }' "$readme")
[ "$start_command" = "bash tools/start.sh" ] || fail "the README's first command is '$start_command'"
mapfile -t install_steps < <(awk '/^## Install/ { section = 1 }
                                  section && /^```/ { block++; next }
                                  section && block == 1 { sub(/[ \t]*#.*/, ""); if ($0 != "") print }' "$readme")
[ ${#install_steps[@]} -gt 0 ] || fail "the README has no install steps"

# A fresh copy: no build folder, nothing left from an earlier build.
copy=$work/dravelin
mkdir "$copy"
tar -C "$source_root" --exclude=./build --exclude=./.git --exclude=./.cache -cf - . | tar -C "$copy" -xf -
cd "$copy"

# The first command, offscreen, until the window shows; the probe in the program reports it.
echo "\$ $start_command"
QT_QPA_PLATFORM=offscreen QT_PLUGIN_PATH=$probe_plugins QT_STYLE_OVERRIDE=showprobe \
    setsid bash -c "$start_command" >"$work/start.log" 2>&1 &
program=$!
until grep -q '^window shown: Dravelin$' "$work/start.log"; do
    kill -0 "$program" 2>/dev/null || { cat "$work/start.log"; fail "the first command ended without a window"; }
    sleep 0.2
done
echo "window shown: Dravelin"
kill -- "-$program"
wait "$program" 2>/dev/null || true
program=

# The install steps in order, as written: whatever comes before apt (sudo, or nothing as root) runs
# as the README has it. The package is installed only in simulation: apt resolves its dependencies and
# accepts the path, and the machine is left as it was. As a reinstall, so that a machine where this
# very version is installed already still shows what apt would do.
for step in "${install_steps[@]}"; do
    echo "\$ $step"
    case $step in
    *"apt install "*) command="${step%%apt install *}apt-get install --simulate --reinstall ${step#*apt install }" ;;
    *) command=$step ;;
    esac
    bash -c "$command" >"$work/step.log" 2>&1 || { cat "$work/step.log"; fail "the step failed: $step"; }
    case $step in
    "cmake --preset release") [ -f build/release/build.ninja ] || fail "no build/release after: $step" ;;
    *"--target package"*) compgen -G "build/release/dravelin_*.deb" >/dev/null || fail "no build/release/dravelin_*.deb after: $step" ;;
    *"apt install"*) grep -q '^Inst dravelin ' "$work/step.log" || { cat "$work/step.log"; fail "apt would not install the package"; } ;;
    esac
    # As a user, on a machine with sudo: the same step goes through it (a stand-in that says so).
    case $step in
    *"apt install "*)
        mkdir -p "$work/with-sudo"
        printf '#!/bin/sh\necho "through sudo: $*"\nexec "$@"\n' >"$work/with-sudo/sudo"
        chmod +x "$work/with-sudo/sudo"
        PATH=$work/with-sudo:$PATH bash -c "$command" >"$work/step.log" 2>&1 ||
            { cat "$work/step.log"; fail "the step failed through sudo: $step"; }
        grep -q '^through sudo: apt-get install' "$work/step.log" || { cat "$work/step.log"; fail "the step does not go through sudo where there is one: $step"; }
        grep -q '^Inst dravelin ' "$work/step.log" || { cat "$work/step.log"; fail "apt through sudo would not install the package"; } ;;
    esac
done

# What the README says `cmake --install build/release` puts in place.
DESTDIR=$work/installed cmake --install build/release >/dev/null
for file in usr/local/bin/dravelin usr/local/share/applications/example.dravelin.Dravelin.desktop \
            usr/local/share/icons/hicolor/scalable/apps/dravelin.svg \
            usr/local/share/metainfo/example.dravelin.Dravelin.metainfo.xml; do
    [ -f "$work/installed/$file" ] || fail "cmake --install build/release puts no /$file"
done
echo "the README's commands work"
