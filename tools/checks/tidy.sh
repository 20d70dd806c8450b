#!/usr/bin/env bash
# clang-tidy, with the checks of .clang-tidy, finds nothing in the project's own sources.
#   tidy.sh <source root> <build folder with compile_commands.json>
set -euo pipefail
root=$1
build=$2
log=$(mktemp)
trap 'rm -f "$log"' EXIT
# Only the project's own files: the build folder holds Qt's generated sources.
if ! run-clang-tidy -p "$build" -quiet -j "$(nproc)" "^$root/(src|tests|bench|tools)/" >"$log" 2>&1; then
    grep -E "(warning|error):" "$log" | sort -u
    exit 1
fi
