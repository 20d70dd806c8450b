#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite: once in a plain build, once under
# AddressSanitizer and UndefinedBehaviorSanitizer; then the tests of code that two threads touch (the
# copy job, the engine it runs, the window's side of it) under ThreadSanitizer. Needs no display.
set -euo pipefail
cd "$(dirname "$0")/.."
# Besides: the makers and FUSE drivers of FAT, exFAT and NTFS, the file systems of the sticks people
# copy to, which the tests mount (this kernel need not have them itself); mtools, which reads a FAT image
# without mounting it; sshfs with an SSH server, for a share over SSH on this machine; Samba with the two
# SMB clients of a desktop (gvfs with its FUSE side, smbnetfs) and strace, which makes the server's
# renames fail, for SMB shares on a server in a network namespace of the test's own; lintian, which
# checks the .deb; and D-Bus with its mock services, for the buses of their own on which the tests meet
# the desktop.
bash tools/setup.sh dosfstools exfatprogs fusefat exfat-fuse ntfs-3g mtools sshfs openssh-server samba gvfs \
    gvfs-backends gvfs-fuse gvfs-daemons smbnetfs strace lintian dbus python3-dbusmock
jobs=$(nproc)

for preset in test sanitize tsan; do
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" -j "$jobs"
    ctest --preset "$preset" -j "$jobs"
done
