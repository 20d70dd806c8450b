#!/usr/bin/env bash
# Breaks the product one small change at a time, in a copy of the source, and runs the tests that guard
# the promise each change breaks: every change must make one of them fail. The changes are in
# tools/mutants.list. Not part of the test suite; takes some minutes (the first build of the copy most).
#
#   bash tools/mutants.sh                 every change of the list
#   bash tools/mutants.sh flush fsync     only the changes whose name holds one of these words
#
# MUTANTS_DIR (default /tmp/dravelin-mutants) holds the copy and its build, kept between runs so that
# a second run builds only what a change touches; MUTANTS_JOBS (default 6) the build's jobs.
set -uo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
work="${MUTANTS_DIR:-/tmp/dravelin-mutants}"
jobs="${MUTANTS_JOBS:-6}"
list="$here/tools/mutants.list"
copy="$work/source"
build="$copy/build/test"
logs="$work/logs"
mkdir -p "$copy" "$logs"

# The copy is the worktree as it stands, uncommitted changes included; its build stays. Files are
# compared by content and those copied get the time of the copying, so that the build sees a change
# undone as a change too.
sync_copy() {
    rsync -rlpc --delete --exclude /build --exclude /.git "$here/" "$copy/"
}

sync_copy
(cd "$copy" && cmake --preset test >"$logs/configure.log" 2>&1) || {
    echo "the copy does not configure: $logs/configure.log" >&2
    exit 2
}

# Replaces the one place of file that holds anchor exactly by replacement (\n in either is a new line).
# Gives 3 when the anchor is not there, 4 when it is there more than once.
apply() {
    python3 - "$1" "$2" "$3" <<'PY'
import sys
path, anchor, replacement = sys.argv[1], sys.argv[2].replace("\\n", "\n"), sys.argv[3].replace("\\n", "\n")
text = open(path, encoding="utf-8").read()
count = text.count(anchor)
if count != 1:
    sys.exit(3 if count == 0 else 4)
open(path, "w", encoding="utf-8").write(text.replace(anchor, replacement))
PY
}

declare -a names files anchors replacements testsOf
# Reads the list: blocks of "name:", "file:", "find:", "replace:", "tests:" lines; # starts a comment.
while IFS= read -r line || [[ -n "$line" ]]; do
    [[ "$line" =~ ^[[:space:]]*(#|$) ]] && continue
    key="${line%%:*}"
    value="${line#*: }"
    case "$key" in
    name) names+=("$value") ;;
    file) files+=("$value") ;;
    find) anchors+=("$value") ;;
    replace) replacements+=("$value") ;;
    tests) testsOf+=("$value") ;;
    *) echo "tools/mutants.list: a line of no kind: $line" >&2; exit 2 ;;
    esac
done <"$list"
if ((${#names[@]} != ${#files[@]} || ${#names[@]} != ${#anchors[@]} || ${#names[@]} != ${#replacements[@]} ||
    ${#names[@]} != ${#testsOf[@]})); then
    echo "tools/mutants.list: every change needs a name, file, find, replace and tests line" >&2
    exit 2
fi

wanted() {
    (($# == 0)) && return 0
    local word
    for word in "${selection[@]}"; do
        [[ "$1" == *"$word"* ]] && return 0
    done
    return 1
}
selection=("$@")

# The unchanged copy builds first, so that a change that does not build is told apart from a copy that
# does not.
echo "building the copy in $build ..." >&2
cmake --build "$build" -j "$jobs" >"$logs/build.log" 2>&1 || {
    echo "the unchanged copy does not build: $logs/build.log" >&2
    exit 2
}

rows=()
survivors=0
for i in "${!names[@]}"; do
    name="${names[$i]}"
    (($# == 0)) || wanted "$name" || continue
    sync_copy
    slug="$(printf '%s' "$name" | tr -c 'a-zA-Z0-9' '-' | cut -c1-60)"
    log="$logs/$slug.log"
    apply "$copy/${files[$i]}" "${anchors[$i]}" "${replacements[$i]}"
    case $? in
    0) ;;
    3) echo "ANCHOR NOT FOUND in ${files[$i]} for '$name': ${anchors[$i]}" >&2
       rows+=("$name|ANCHOR NOT FOUND in ${files[$i]}"); survivors=$((survivors + 1)); continue ;;
    4) echo "ANCHOR NOT UNIQUE in ${files[$i]} for '$name': ${anchors[$i]}" >&2
       rows+=("$name|ANCHOR NOT UNIQUE in ${files[$i]}"); survivors=$((survivors + 1)); continue ;;
    *) rows+=("$name|could not be applied"); survivors=$((survivors + 1)); continue ;;
    esac
    read -r -a tests <<<"${testsOf[$i]}"
    # A suite is named by its ctest name, or as name:function,function for only those of its functions
    # (a slow suite, as the SMB shares).
    targets=()
    whole=()
    parts=()
    for t in "${tests[@]}"; do
        suite="${t%%:*}"
        targets+=("${suite##*/}")
        if [[ "$t" == *:* ]]; then parts+=("$t"); else whole+=("$t"); fi
    done
    echo "[$((i + 1))/${#names[@]}] $name: building ${targets[*]} ..." >&2
    if ! cmake --build "$build" -j "$jobs" --target "${targets[@]}" >"$log" 2>&1; then
        rows+=("$name|does not build (see $log)")
        survivors=$((survivors + 1))
        continue
    fi
    if ((${#whole[@]} > 0)); then
        regex="^($(IFS='|'; echo "${whole[*]}"))\$"
        (cd "$build" && QT_QPA_PLATFORM=offscreen ctest -R "$regex" --output-on-failure --timeout 600 >>"$log" 2>&1)
    fi
    for t in "${parts[@]}"; do
        suite="${t%%:*}"
        IFS=',' read -r -a functions <<<"${t#*:}"
        (cd "$build/tests" && QT_QPA_PLATFORM=offscreen LANG=C.UTF-8 timeout 600 "./${suite##*/}" "${functions[@]}" >>"$log" 2>&1) ||
            grep -q '^FAIL!' "$log" || echo "$suite (ended without a result)" >>"$log"
    done
    # The test functions that failed, with the suite they belong to; a suite that failed otherwise (a
    # crash, a time out) by its own name.
    failed="$(grep -oE '^FAIL!  : [A-Za-z0-9_]+::[A-Za-z0-9_]+(\([^)]*\))?' "$log" |
        sed -E 's/^FAIL!  : //; s/\(.*\)//' | sort -u | paste -sd ' ' -)"
    if [[ -z "$failed" ]]; then
        failed="$( (grep -oE '[0-9]+ - [a-z]+/tst_[A-Za-z0-9_]+ \(([A-Za-z]+|Subprocess aborted|SEGFAULT)\)' "$log" |
            sed -E 's/^[0-9]+ - //'; grep -oE '^[a-z]+/tst_[A-Za-z0-9_]+ \(ended without a result\)' "$log") |
            paste -sd ' ' -)"
    fi
    if [[ -z "$failed" ]]; then
        rows+=("$name|survived")
        survivors=$((survivors + 1))
    else
        rows+=("$name|$failed")
    fi
    echo "    ${rows[-1]#*|}" >&2
done
sync_copy

printf '\n| change | tests that failed |\n|---|---|\n'
for row in "${rows[@]}"; do
    printf '| %s | %s |\n' "${row%%|*}" "${row#*|}"
done
printf '\n%d of %d changes survived; logs in %s\n' "$survivors" "${#rows[@]}" "$logs"
((survivors == 0))
