#!/usr/bin/env bash
# Every C++ source and header of the project is as clang-format (.clang-format) writes it.
#   format.sh <source root>
set -euo pipefail
cd "$1"
find src tests bench tools \( -name '*.cpp' -o -name '*.h' \) -print0 | xargs -0 clang-format --dry-run -Werror
