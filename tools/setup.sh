#!/usr/bin/env bash
# Installs what building, testing and running Dravelin needs on Debian 12, only where it is missing.
# Usage: bash tools/setup.sh [more packages a tool needs besides]
set -euo pipefail

# Beside the build tools and Qt: Qt's own Dutch texts, the checks of the source (clang-format,
# clang-tidy), the validators of the desktop entry and the AppStream metainfo, and what CPack needs to
# make the .deb (dpkg-shlibdeps, file).
packages=(build-essential cmake ninja-build qt6-base-dev qt6-qpa-plugins libgl-dev fonts-dejavu-core
          qt6-translations-l10n clang-format clang-tidy desktop-file-utils appstream dpkg-dev file "$@")

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
    sudo_cmd=()
    [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
    # The servers among the packages (smbd, sshd) are not started on installing: the tests start their
    # own, and a server of the machine's on port 445 or 22 is none of this tool's business.
    policy=/usr/sbin/policy-rc.d
    if [ ! -e "$policy" ]; then
        printf '#!/bin/sh\nexit 101\n' | "${sudo_cmd[@]}" tee "$policy" >/dev/null
        "${sudo_cmd[@]}" chmod 755 "$policy"
        trap '"${sudo_cmd[@]}" rm -f "$policy"' EXIT
    fi
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
