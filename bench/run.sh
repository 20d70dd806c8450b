#!/usr/bin/env bash
# Times Dravelin's paste against cp -a, rsync -a and find on generated trees, in one run, warm cache.
# Usage: bash bench/run.sh [work folder on the disk to measure, default /var/tmp/dravelin-bench]
set -euo pipefail
cd "$(dirname "$0")/.."
work=${1:-/var/tmp/dravelin-bench}
runs=${RUNS:-3}

command -v rsync >/dev/null || { apt-get update -qq && apt-get install -y -qq rsync; }
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/bench --target dravelin_bench >/dev/null
bench=$PWD/build/bench/bench/dravelin_bench

rm -rf "$work" && mkdir -p "$work"
echo "generating trees in $work"
"$bench" generate-tree "$work/tree" 100 100 4096
"$bench" generate-folders "$work/deep" 10 4
mkdir -p "$work/wide" && (cd "$work/wide" && seq -f 'd%05g' 1 20000 | xargs mkdir)
mkdir -p "$work/big" && "$bench" generate-file "$work/big/one.bin" $((1024 * 1024 * 1024))
sync

# best of $runs wall-clock seconds of a shell command; $2 prepares each run, untimed
best() {
    local cmd=$1 prepare=${2:-true} best_time=
    for _ in $(seq "$runs"); do
        eval "$prepare"
        local start end
        start=$(date +%s.%N); eval "$cmd" >/dev/null; end=$(date +%s.%N)
        best_time=$(echo "$start $end $best_time" | awk '{t=$2-$1; if ($3=="" || t<$3) t=t; else t=$3; printf "%.4f", t}')
    done
    echo "$best_time"
}
# best of $runs of one field ("total" or "scan") printed by the bench program
best_ours() {
    local field=$1 args=$2 prepare=${3:-true} best_time=
    for _ in $(seq "$runs"); do
        eval "$prepare"
        local t
        t=$(eval "$bench paste $args" | awk -v f="$field" '{for (i=1;i<NF;i++) if ($i==f) print $(i+1)}')
        best_time=$(echo "$t $best_time" | awk '{if ($2=="" || $1<$2) printf "%.4f", $1; else printf "%.4f", $2}')
    done
    echo "$best_time"
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a/b}'; }

fresh="rm -rf $work/out && mkdir -p $work/out"
results=()
report() { results+=("$(printf '| %s | %s s | %s s | %s × | %s |' "$1" "$2" "$3" "$(ratio "$2" "$3")" "$4")"); }

# 1. Tree copy, replacing: 10,000 files of 4 KiB in 100 folders.
cp_time=$(best "cp -a $work/tree $work/out/tree" "$fresh")
ours=$(best_ours total "2 1 $work/tree $work/out/tree" "$fresh && mkdir $work/out/tree")
report "10,000 × 4 KiB, tree copy replacing, against cp -a" "$ours" "$cp_time" "≤ 1.3 ×"

# 2. The same tree pasted again only where needed, unchanged.
rsync_time=$(best "rsync -a $work/tree/ $work/out/tree/")
ours=$(best_ours total "2 2 $work/tree $work/out/tree")
report "10,000 files again, only where needed, against a no-op rsync -a" "$ours" "$rsync_time" "≤ 2 ×"

# 3. One file of 1 GiB.
cp_time=$(best "cp $work/big/one.bin $work/out/one.bin" "rm -f $work/out/one.bin")
ours=$(best_ours total "1 1 $work/big $work/out" "$fresh")
report "one file of 1 GiB against cp (time; speed is the inverse)" "$ours" "$cp_time" "≤ 1.11 × (≥ 0.9 × speed)"

# 4. Scans.
find_time=$(best "find $work/deep -type d")
ours=$(best_ours scan "2 1 $work/deep $work/out scan-only" "$fresh")
report "scan of 11,110 folders (10 wide, 4 deep) against find -type d" "$ours" "$find_time" "≤ 3 ×"
find_time=$(best "find $work/wide -type d")
ours=$(best_ours scan "2 1 $work/wide $work/out scan-only" "$fresh")
report "scan of one folder with 20,000 subfolders against find -type d" "$ours" "$find_time" "≤ 3 ×"

echo
echo "| case | Dravelin | reference | ratio | target |"
echo "|---|---|---|---|---|"
printf '%s\n' "${results[@]}"
rm -rf "$work"
