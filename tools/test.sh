#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite: once in a plain build, once under
# AddressSanitizer and UndefinedBehaviorSanitizer. Needs no display.
set -euo pipefail
cd "$(dirname "$0")/.."
# Besides: the makers and FUSE drivers of FAT and exFAT, the file systems of the sticks people copy to,
# which the tests mount (this kernel need not have them itself).
bash tools/setup.sh dosfstools exfatprogs fusefat exfat-fuse
jobs=$(nproc)

for preset in test sanitize; do
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" -j "$jobs"
    ctest --preset "$preset" -j "$jobs"
done
