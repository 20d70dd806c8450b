#!/usr/bin/env bash
# Times Dravelin's paste, through the window and through the copy engine alone, against cp -a, rsync -a
# and find on generated trees, in one run, warm cache, and checks every ratio against its target.
# Exits non-zero when a target is missed.
# Usage: bash bench/run.sh [CASE ...]     (no case: all of them; see the list below)
# Environment: WORK (folder on the disk to measure, default /var/tmp/dravelin-bench), RUNS (best of,
# default 3), PLOT (where the plot goes, default docs/performance-per-file.png).
#
# A paste puts what it wrote on the disk before it says it is done (syncfs of the target): a copy is
# compared with cp -a followed by sync -f of the same file system, the same end state. Pasting an
# unchanged tree again writes nothing, so nothing is flushed, and rsync -a is taken as it is.
set -euo pipefail
cd "$(dirname "$0")/.."
work=${WORK:-/var/tmp/dravelin-bench}
runs=${RUNS:-3}
plot=${PLOT:-docs/performance-per-file.png}
all_cases=(tree10k tree10k-again tree100k tree100k-again flat1k flat10k flat100k flat-scaling flat200k
           flat200k-again fresh10k folders10k scan11k scan20k scan111k big1g sparse10g flush10k flush1g
           slow-call stop-in-large exit-hung fuse-exfat fuse-ntfs fuse-sshfs)
cases=("$@")
[ ${#cases[@]} -eq 0 ] && cases=("${all_cases[@]}")

need=()
command -v rsync >/dev/null || need+=(rsync)
command -v gnuplot >/dev/null || need+=(gnuplot-nox)
[ -x /usr/bin/time ] || need+=(time)
command -v mount.exfat-fuse >/dev/null || need+=(exfat-fuse)
command -v mkfs.exfat >/dev/null || need+=(exfatprogs)
command -v ntfs-3g >/dev/null || need+=(ntfs-3g)
command -v sshfs >/dev/null || need+=(sshfs)
[ -x /usr/sbin/sshd ] || need+=(openssh-server)
if [ ${#need[@]} -gt 0 ]; then
    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${need[@]}" >/dev/null
fi
cmake --preset bench >/dev/null
cmake --build --preset bench --target dravelin_bench >/dev/null
bench=$PWD/build/bench/bench/dravelin_bench
export QT_QPA_PLATFORM=offscreen

mkdir -p "$work"
out=$work/out
fresh="rm -rf $out && mkdir -p $out && sync"

source bench/fuse_drives.sh

# Trees are made once and kept between cases of one run.
make_once() { [ -e "$work/$1" ] || { echo "generating $1" >&2; eval "$2"; sync; }; }

# 800 small files, one of 512 MiB, then 100 small ones, in the order a listing gives them
make_mixed() {
    "$bench" generate-tree "$work/mixed-parts" 2 800 4096
    mkdir -p "$work/mixed"
    mv "$work/mixed-parts/map000"/* "$work/mixed/"
    for f in $(ls "$work/mixed-parts/map001" | head -100); do mv "$work/mixed-parts/map001/$f" "$work/mixed/z-$f"; done
    rm -rf "$work/mixed-parts"
    "$bench" generate-file "$work/mixed/m-large.bin" $((512 * 1024 * 1024))
}

# best of $runs wall-clock seconds of a shell command; $2 prepares each run, untimed. The processor time
# (user + system, the command and its children) of the fastest run goes to $work/reference-cpu.
best() {
    local cmd=$1 prepare=${2:-true} best_time= best_cpu= me=$BASHPID
    for _ in $(seq "$runs"); do
        eval "$prepare"
        local start end t cpu before after
        before=$(awk '{print $14+$15+$16+$17}' /proc/$me/stat)
        start=$(date +%s.%N); eval "$cmd" >/dev/null; end=$(date +%s.%N)
        after=$(awk '{print $14+$15+$16+$17}' /proc/$me/stat)
        t=$(echo "$start $end" | awk '{printf "%.4f", $2-$1}')
        cpu=$(awk -v a="$before" -v b="$after" -v hz="$(getconf CLK_TCK)" 'BEGIN {printf "%.2f", (b-a)/hz}')
        if [ -z "$best_time" ] || awk -v t="$t" -v b="$best_time" 'BEGIN {exit !(t < b)}'; then
            best_time=$t best_cpu=$cpu
        fi
    done
    echo "$best_cpu" >"$work/reference-cpu"
    echo "$best_time"
}
field() { echo "$1" | awk -v f="$2" '{for (i=1;i<NF;i++) if ($i==f) print $(i+1)}'; }
# best of $runs of one field ("total", "scan") of the bench program run as MODE ("paste" through the
# window, "engine" alone); the window's longest gap of every run goes to $gap_file, the files copied
# to $work/files, the least processor time in user space of the runs to $work/cpu
gap_file=$work/gaps
best_ours() {
    local mode=$1 field_name=$2 args=$3 prepare=${4:-true} best_time= best_cpu=
    for _ in $(seq "$runs"); do
        eval "$prepare"
        local line t
        line=$(eval "$bench $mode $args" 2>/dev/null) || { echo "the $mode run failed: $args" >&2; exit 1; }
        t=$(field "$line" "$field_name")
        [ "$mode" = paste ] && echo "$(field "$line" gap) $current_case" >>"$gap_file"
        field "$line" files >"$work/files"
        if [ -z "$best_time" ] || awk -v t="$t" -v b="$best_time" 'BEGIN {exit !(t < b)}'; then
            field "$line" cpu >"$work/all-cpu"
        fi
        best_time=$(echo "$t $best_time" | awk '{t=$1; if ($2!="" && $2<t) t=$2; printf "%.4f", t}')
        best_cpu=$(echo "$(field "$line" user) $best_cpu" | awk '{t=$1; if ($2!="" && $2<t) t=$2; printf "%.4f", t}')
    done
    echo "$best_cpu" >"$work/cpu"
    echo "$best_time"
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a/b}'; }
within() { awk -v r="$1" -v t="$2" 'BEGIN {exit !(r <= t)}'; }

results=()
missed=0
# report CASE WHAT OURS REFERENCE TARGET_RATIO [UNIT]
report() {
    local r verdict=met unit=${6:-s}
    r=$(ratio "$3" "$4")
    within "$r" "$5" || { verdict=MISSED; missed=1; }
    results+=("$(printf '| %s | %s | %s %s | %s %s | %s × | ≤ %s × | %s |' "$1" "$2" "$3" "$unit" "$4" "$unit" "$r" "$5" "$verdict")")
}
# note CASE WHAT FIGURE: a measure without a target
note() {
    results+=("$(printf '| %s | %s | %s | | | | measured |' "$1" "$2" "$3")")
}

# What the window adds to the engine alone, per file, in every copy case; the largest is checked. It is
# taken in processor time in user space, the least of the runs of each. The wall-clock times swing with
# the disk's write-back by far more than the window's share, and so does the kernel's processor time
# for the copies, which are the same calls in both; the window's own work is in user space.
adds_file=$work/window-adds
# paste_case CASE WHAT ARGS PREPARE REFERENCE_TIME TARGET: the paste through the window against the
# reference, and beside it the engine alone
paste_case() {
    local name=$1 what=$2 args=$3 prepare=$4 reference=$5 target=$6 window engine files window_cpu engine_cpu
    window=$(best_ours paste total "$args" "$prepare")
    files=$(cat "$work/files")
    window_cpu=$(cat "$work/cpu")
    engine=$(best_ours engine total "$args" "$prepare")
    engine_cpu=$(cat "$work/cpu")
    last_window=$window
    if [ "$target" = - ]; then
        note "$name" "$what" "$window s, reference $reference s"
    else
        report "$name" "$what" "$window" "$reference" "$target"
    fi
    note "$name-engine" "the same through the copy engine alone" "$engine s"
    note "$name-cpu" "processor time, user + system, of the fastest run of each" \
        "$(cat "$work/all-cpu") s against $(cat "$work/reference-cpu") s"
    # The kernel splits processor time between user space and itself by its ticks of a few
    # milliseconds: a paste of fewer files is too short to show a share per file.
    if [ "$files" -ge 10000 ]; then echo "$window_cpu $engine_cpu $files $name" >>"$adds_file"; fi
}

plot_data=$work/per-file.dat
: >"$gap_file"
: >"$adds_file"

run_case() {
    case $1 in
    tree10k | tree10k-again | tree100k | tree100k-again)
        local tree=${1%-again}
        if [ "$tree" = tree10k ]; then
            make_once tree10k "$bench generate-tree $work/tree10k 100 100 4096"
            what="10,000 × 4 KiB in 100 folders"
        else
            make_once tree100k "$bench generate-tree $work/tree100k 1000 100 100"
            what="100,000 small files in 1,000 folders"
        fi
        if [ "$1" = "$tree" ]; then
            cp_time=$(best "cp -a $work/$tree $out/tree && sync -f $out" "$fresh")
            paste_case "$1" "$what, tree copy replacing, against cp -a and sync" "2 1 $work/$tree $out/tree" \
                "$fresh && mkdir $out/tree" "$cp_time" 0.7
        else
            eval "$fresh" && cp -a "$work/$tree" "$out/tree"
            rsync_time=$(best "rsync -a $work/$tree/ $out/tree/")
            paste_case "$1" "the same again, only where needed, against a no-op rsync -a" \
                "2 2 $work/$tree $out/tree" true "$rsync_time" 0.5
        fi ;;
    flat1k | flat10k | flat100k | flat200k)
        local n=$((${1//[!0-9]/} * 1000)) target=0.8
        case $1 in flat1k) target=1.0 ;; flat200k) target=0.85 ;; esac
        make_once "$1" "$bench generate-tree $work/$1 1 $n 100"
        rsync_time=$(best "rsync -a $work/$1/map000/ $out/flat/ && sync -f $out" "$fresh")
        cp_time=$(best "cp -a $work/$1/map000 $out/flat && sync -f $out" "$fresh")
        paste_case "$1" "a folder of $n files, only where needed, into an empty folder, against cp -a and sync" \
            "1 2 $work/$1/map000 $out/flat" "$fresh && mkdir $out/flat" "$cp_time" "$target"
        echo "$n $last_window $cp_time $rsync_time" >>"$plot_data"
        if [ "$1" = flat200k ]; then
            eval "$fresh" && mkdir "$out/flat"
            /usr/bin/time -o "$work/peak" -f '%M' "$bench" paste 1 2 "$work/$1/map000" "$out/flat" >/dev/null 2>&1
            report "$1-memory" "peak memory of that paste (the whole program), against 128 MB" \
                "$(awk '{printf "%.1f", $1/1024}' "$work/peak")" 128 1.0 MB
        fi ;;
    flat200k-again)
        make_once flat200k "$bench generate-tree $work/flat200k 1 200000 100"
        eval "$fresh" && cp -a "$work/flat200k/map000" "$out/flat"
        rsync_time=$(best "rsync -a $work/flat200k/map000/ $out/flat/")
        paste_case "$1" "the folder of 200,000 files again, only where needed, against a no-op rsync -a" \
            "1 2 $work/flat200k/map000 $out/flat" true "$rsync_time" 0.5
        /usr/bin/time -o "$work/peak" -f '%M' "$bench" paste 1 2 "$work/flat200k/map000" "$out/flat" >/dev/null 2>&1
        report "$1-memory" "peak memory of that paste (the whole program, both lists full), against 128 MB" \
            "$(awk '{printf "%.1f", $1/1024}' "$work/peak")" 128 1.0 MB ;;
    fresh10k)
        # A tree written a moment before it is copied: its files' times lie in the tick that still
        # runs, which the copy waits out; the window must stay alive meanwhile.
        local fresh_tree="rm -rf $work/fresh10k && $bench generate-tree $work/fresh10k 100 100 4096"
        cp_time=$(best "cp -a $work/fresh10k $out/tree && sync -f $out" "$fresh && $fresh_tree")
        paste_case "$1" "10,000 × 4 KiB written just before, tree copy replacing, against cp -a and sync" \
            "2 1 $work/fresh10k $out/tree" "$fresh && mkdir $out/tree && $fresh_tree" "$cp_time" - ;;
    flat-scaling)
        for c in flat1k flat100k; do grep -q "^$((${c//[!0-9]/} * 1000)) " "$plot_data" 2>/dev/null || run_case "$c"; done
        small=$(awk '$1==1000 {print $2/1000}' "$plot_data" | tail -1)
        large=$(awk '$1==100000 {print $2/100000}' "$plot_data" | tail -1)
        report "$1" "time per file at 100,000 files against at 1,000" "$(awk -v t="$large" 'BEGIN {printf "%.1f", t*1e6}')" \
            "$(awk -v t="$small" 'BEGIN {printf "%.1f", t*1e6}')" 1.2 µs ;;
    folders10k)
        make_once folders10k "mkdir -p $work/folders10k && (cd $work/folders10k && seq -f 'd%05g' 1 10000 | xargs mkdir)"
        cp_time=$(best "cp -a $work/folders10k $out/tree && sync -f $out" "$fresh")
        paste_case "$1" "a tree copy that creates 10,000 folders, only where needed, against cp -a and sync" \
            "2 2 $work/folders10k $out/tree" "$fresh && mkdir $out/tree" "$cp_time" 0.9 ;;
    scan11k | scan20k | scan111k)
        case $1 in
        scan11k) make_once deep4 "$bench generate-folders $work/deep4 10 4"; src=$work/deep4 ;;
        scan20k) make_once wide "mkdir -p $work/wide && (cd $work/wide && seq -f 'd%05g' 1 20000 | xargs mkdir)"; src=$work/wide ;;
        scan111k) make_once deep5 "$bench generate-folders $work/deep5 10 5"; src=$work/deep5 ;;
        esac
        find_time=$(best "find $src -type d")
        ours=$(best_ours paste scan "2 1 $src $out scan-only" "$fresh")
        report "$1" "scan of $(find "$src" -type d | wc -l) folders against find -type d" "$ours" "$find_time" 1.0
        if [ "$1" = scan111k ]; then
            eval "$fresh"
            /usr/bin/time -o "$work/peak" -f '%M' "$bench" paste 2 1 "$src" "$out" scan-only >/dev/null 2>&1
            report "$1-memory" "peak memory of that scan (the whole program), against 64 MB" \
                "$(awk '{printf "%.1f", $1/1024}' "$work/peak")" 64 1.0 MB
        fi ;;
    big1g)
        make_once big "mkdir -p $work/big && $bench generate-file $work/big/one.bin $((1024 * 1024 * 1024))"
        cp_time=$(best "cp $work/big/one.bin $out/one.bin && sync -f $out" "$fresh")
        ours=$(best_ours paste total "1 1 $work/big $out" "$fresh")
        report "$1" "one file of 1 GiB against cp and sync (time; speed is the inverse)" "$ours" "$cp_time" 1.0 ;;
    sparse10g)
        make_once sparse "mkdir -p $work/sparse && truncate -s 10G $work/sparse/disk.img && printf 'data' | dd of=$work/sparse/disk.img bs=1 seek=5000000000 conv=notrunc status=none"
        ours=$(best_ours paste total "1 1 $work/sparse $out" "$fresh")
        report "$1" "a sparse file of 10 GiB with 4 bytes of data, against 1 s" "$ours" 1.0 1.0 ;;
    flush10k | flush1g)
        # What putting the copies on the disk costs at the end of a run: the copy through the file
        # system service alone, then its flush, each the best of the runs.
        if [ "$1" = flush10k ]; then
            make_once tree10k "$bench generate-tree $work/tree10k 100 100 4096"; src=$work/tree10k
            what="10,000 × 4 KiB"
        else
            make_once big "mkdir -p $work/big && $bench generate-file $work/big/one.bin $((1024 * 1024 * 1024))"
            src=$work/big; what="one file of 1 GiB"
        fi
        local copy_best= flush_best=
        for _ in $(seq "$runs"); do
            eval "$fresh && mkdir $out/tree"
            read -r _ copy _ flush _ < <("$bench" host-copy "$src" "$out/tree")
            copy_best=$(echo "$copy $copy_best" | awk '{t=$1; if ($2!="" && $2<t) t=$2; print t}')
            flush_best=$(echo "$flush $flush_best" | awk '{t=$1; if ($2!="" && $2<t) t=$2; print t}')
        done
        note "$1" "the flush after copying $what (copy $copy_best s)" "$flush_best s" ;;
    slow-call)
        # A drive whose one call takes 3 s, as a share whose server stalls: the window still answers.
        make_once flat1k "$bench generate-tree $work/flat1k 1 1000 100"
        eval "$fresh" && mkdir "$out/flat"
        line=$(SLOW_CALL_MS=3000 "$bench" paste 1 2 "$work/flat1k/map000" "$out/flat")
        report "$1" "longest time the window stood still, one call of the drive taking 3 s, against 50 ms" \
            "$(field "$line" gap)" 50 1.0 ms ;;
    stop-in-large)
        # Stop clicked in the middle of a large file among small ones: that file finishes, no later one
        # is copied.
        make_once mixed make_mixed
        eval "$fresh" && mkdir "$out/flat"
        STOP_IN_FILE=$((64 * 1024 * 1024)) "$bench" paste 1 1 "$work/mixed" "$out/flat" >/dev/null 2>&1 \
            || { echo "the run was not stopped" >&2; missed=1; }
        # In list order the small files after the large one are the z- ones.
        after=$(find "$out/flat" -name 'z-*' | wc -l)
        cmp -s "$work/mixed/m-large.bin" "$out/flat/m-large.bin" || after="the large file not whole:"
        verdict=met; [ "$after" = 0 ] || { verdict=MISSED; missed=1; }
        results+=("$(printf '| %s | %s | %s | 0 | | = 0 | %s |' "$1" \
            "files copied after Stop was clicked during a file of 512 MiB among 900 small ones" "$after" "$verdict")") ;;
    exit-hung)
        # Exit chosen while a call of the drive never returns: the program ends all the same.
        make_once flat1k "$bench generate-tree $work/flat1k 1 1000 100"
        eval "$fresh" && mkdir "$out/flat"
        line=$(EXIT_HUNG=1 "$bench" paste 1 2 "$work/flat1k/map000" "$out/flat" || true)
        report "$1" "time from Exit to the end of the program, a call of the drive hung, against 3 s" \
            "$(echo "$line" | awk '/^exit/ {print $2}')" 3000 1.0 ms ;;
    fuse-exfat | fuse-ntfs | fuse-sshfs)
        # A tree onto a drive served through FUSE, where every call is a round trip to its driver or
        # server, against cp -a and sync of the same drive. cp -a cannot give exFAT's files an owner,
        # which it says, and goes on.
        make_once tree3k "$bench generate-tree $work/tree3k 30 100 4096"
        local kind=${1#fuse-} drive=$work/fuse-drive
        mount_fuse_drive "$kind" "$drive"
        local onto="rm -rf $drive/tree && sync"
        cp_time=$(best "{ cp -a $work/tree3k $drive/tree 2>/dev/null || true; } && sync -f $drive" "$onto")
        paste_case "$1" "3,000 × 4 KiB in 30 folders onto $kind through FUSE, tree copy replacing, against cp -a and sync" \
            "2 1 $work/tree3k $drive/tree" "$onto && mkdir $drive/tree" "$cp_time" 1.0
        unmount_fuse_drive "$drive" ;;
    *) echo "unknown case $1; cases: ${all_cases[*]}" >&2; exit 2 ;;
    esac
}

: >"$plot_data"
for current_case in "${cases[@]}"; do
    echo "case $current_case" >&2
    run_case "$current_case"
done
rm -rf "$out"

read -r gap gap_case < <(sort -g "$gap_file" | tail -1) || true
[ -n "${gap:-}" ] && report "gap" "longest time the window stood still while files were copied (in $gap_case), against 20 ms" "$gap" 20 1.0 ms
if [ -s "$adds_file" ]; then
    read -r adds adds_case < <(awk '{printf "%.2f %s\n", ($1-$2)/$3*1e6, $4}' "$adds_file" | sort -g | tail -1)
    report "window-adds" "the processor time in user space the window adds to the engine alone, per file (most in $adds_case), against 3 µs" "$adds" 3 1.0 µs
fi

echo
echo "| case | work | Dravelin | reference | ratio | target | |"
echo "|---|---|---|---|---|---|---|"
printf '%s\n' "${results[@]}"

if [ "$(wc -l <"$plot_data")" -ge 2 ]; then
    sort -n "$plot_data" | awk '{printf "%d %.3f %.3f %.3f\n", $1, $2/$1*1e6, $3/$1*1e6, $4/$1*1e6}' >"$plot_data.us"
    gnuplot <<EOF
set terminal pngcairo size 800,500
set output "$plot"
set title "Time per file, a folder of small files copied into an empty folder"
set xlabel "files in the folder"
set ylabel "microseconds per file"
set logscale x
set xrange [700:280000]
set yrange [0:*]
set key bottom right
plot "$plot_data.us" using 1:2 with linespoints title "Dravelin, only where needed", \
     "" using 1:3 with linespoints title "cp -a, sync", \
     "" using 1:4 with linespoints title "rsync -a, sync"
EOF
    echo "plot: $plot"
fi
exit $missed
