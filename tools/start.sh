#!/usr/bin/env bash
# Sets up, builds and starts Dravelin.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release --target dravelin
exec build/release/dravelin
