#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite: once in a plain build, once under
# AddressSanitizer and UndefinedBehaviorSanitizer; then the tests of code that two threads touch (the
# copy job, the engine it runs, the window's side of it) under ThreadSanitizer. Needs no display.
set -euo pipefail
cd "$(dirname "$0")/.."
# Besides: the makers and FUSE drivers of FAT, exFAT and NTFS, the file systems of the sticks people
# copy to, which the tests mount (this kernel need not have them itself); mtools, which reads a FAT image
# without mounting it; and sshfs with an SSH server, for a share over SSH on this machine.
bash tools/setup.sh dosfstools exfatprogs fusefat exfat-fuse ntfs-3g mtools sshfs openssh-server
jobs=$(nproc)

for preset in test sanitize tsan; do
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" -j "$jobs"
    ctest --preset "$preset" -j "$jobs"
done
