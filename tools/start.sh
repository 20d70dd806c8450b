#!/usr/bin/env bash
# Sets up, builds and starts Dravelin.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release --target dravelin
exec build/release/src/dravelin
