#!/usr/bin/env bash
# Times Dravelin's paste, through the window and through the copy engine alone, against cp -a, a
# parallel cp -a, rsync -a and find on generated trees, at each processor count asked for, and checks
# every ratio against its target. Exits non-zero when a target is missed.
# Usage: bash bench/run.sh [--quick | --full] [CASE ...]
#   --quick (the default): the cases the targets name, on fresh target file systems (about 25 min on 15
#            processors and on 2); --full: every case, and the copies also into folders deleted just
#            before; CASE ...: only these (see the list below).
# Environment: WORK (folder on the disk to measure, default /var/tmp/dravelin-bench), RUNS (best of,
# default 3), CPUS (the processor counts, default "$(nproc) 2"; each pass is pinned with taskset to the
# first that many), TARGET_FS (shared: the new folders on $work's own file system instead, each case's
# deleted after its last run), PLOT (where the plot goes, default docs/performance-per-file.png, full
# mode only).
#
# A paste puts what it wrote on the disk before it says it is done (syncfs of the target): a copy is
# compared with cp -a followed by sync -f of the same file system, the same end state. Pasting an
# unchanged tree again writes nothing, so nothing is flushed, and rsync -a is taken as it is.
#
# Where the copies go: every case gets a new ext4 file system of its own, made on an image file in
# $work and mounted through a loop device with direct I/O (so sync -f reaches the disk, as on a real
# drive), and every timed run writes into a new folder of it; nothing is deleted on it until the case
# is over. So no copy lands among files deleted a moment before: a user's paste does not follow an
# rm -rf of the same size, and on the shared disk the deletions' journal commits, freed blocks and
# discards of the run before were still going on. The folders deleted just before are measured too
# (cp -a only in quick mode, every copy in full mode), on $work's own file system.
set -euo pipefail
cd "$(dirname "$0")/.."
mode=quick
case ${1:-} in --quick | --full) mode=${1#--}; shift ;; esac
work=${WORK:-/var/tmp/dravelin-bench}
runs=${RUNS:-3}
plot=${PLOT:-docs/performance-per-file.png}
all_cases=(tree10k tree10k-again tree100k tree100k-again tree100x1k flat1k flat10k flat100k flat-scaling
           flat200k flat200k-again fresh10k folders10k scan11k scan20k scan111k big1g sparse10g flush10k
           flush1g slow-call stop-in-large exit-hung fuse-exfat fuse-ntfs fuse-sshfs)
quick_cases=(tree10k tree100k tree100x1k tree10k-again tree100k-again flat10k flat200k fuse-exfat)
cases=("$@")
if [ ${#cases[@]} -eq 0 ]; then
    if [ "$mode" = full ]; then cases=("${all_cases[@]}"); else cases=("${quick_cases[@]}"); fi
fi
bench=$PWD/build/bench/bench/dravelin_bench

# The whole bench: what it needs, the build, then one pass per processor count, each pinned to the
# first that many processors with everything it starts (the copies, the references, the FUSE drivers).
if [ -z "${BENCH_PASS:-}" ]; then
    need=()
    command -v rsync >/dev/null || need+=(rsync)
    [ "$mode" = full ] && ! command -v gnuplot >/dev/null && need+=(gnuplot-nox)
    [ -x /usr/bin/time ] || need+=(time)
    command -v mkfs.ext4 >/dev/null || need+=(e2fsprogs)
    command -v mount.exfat-fuse >/dev/null || need+=(exfat-fuse)
    command -v mkfs.exfat >/dev/null || need+=(exfatprogs)
    command -v ntfs-3g >/dev/null || need+=(ntfs-3g)
    command -v sshfs >/dev/null || need+=(sshfs)
    [ -x /usr/sbin/sshd ] || need+=(openssh-server)
    if [ ${#need[@]} -gt 0 ]; then
        apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${need[@]}" >/dev/null
    fi
    cmake --preset bench >/dev/null
    cmake --build --preset bench --target dravelin_bench -j "${BUILD_JOBS:-6}" >/dev/null
    mkdir -p "$work"
    status=0 plot_pass=1
    for n in ${CPUS:-$(nproc) 2}; do
        [ "$n" -le "$(nproc)" ] || { echo "only $(nproc) processors here, not $n" >&2; status=2; continue; }
        echo "pass on $n processors" >&2
        BENCH_PASS=$n BENCH_PLOT=$plot_pass taskset -c "0-$((n - 1))" bash "$0" "--$mode" "${cases[@]}" >"$work/table-$n.md" || status=1
        echo
        echo "## $n processors"
        cat "$work/table-$n.md"
        plot_pass=0
    done
    exit $status
fi

cpus=$(nproc)
export QT_QPA_PLATFORM=offscreen
mkdir -p "$work"
# The folder a run copies into, deleted and made again just before each run: on $work's own file system.
out=$work/out
reused="rm -rf $out && mkdir -p $out && sync && dst=$out"

# A new ext4 file system for the copies of one case, and a new folder on it for each run.
target_fs=$work/target-fs
target_image=$work/target-fs.img
target_loop=
target_shared=
new_target="dst=\$(mktemp -d -p $target_fs run.XXXXXX) && sync"
# target_fs_up SOURCE COPIES: room for COPIES copies of SOURCE, in blocks and in inodes
target_fs_up() {
    local kb entries
    if [ "${TARGET_FS:-}" = shared ]; then
        target_fs_down
        mkdir -p "$target_fs"
        target_shared=1
        return
    fi
    kb=$(du -sk "$1" | cut -f1)
    entries=$(find "$1" | wc -l)
    target_fs_down
    rm -f "$target_image"
    truncate -s $((kb * $2 * 11 / 10 + 512 * 1024))K "$target_image"
    mkfs.ext4 -q -F -N $((entries * $2 + 16384)) "$target_image"
    target_loop=$(losetup --direct-io=on -f --show "$target_image")
    mkdir -p "$target_fs"
    mount -o noinit_itable "$target_loop" "$target_fs"
}
target_fs_down() {
    if [ -n "$target_shared" ]; then
        rm -rf "$target_fs"
        target_shared=
    fi
    [ -n "$target_loop" ] || return 0
    umount "$target_fs" 2>/dev/null || umount -l "$target_fs"
    losetup -d "$target_loop"
    target_loop=
    rm -f "$target_image"
}
trap target_fs_down EXIT
# the copies of a case: through the window and the engine alone, cp -a, the parallel cp -a, rsync -a,
# a peak memory run
copies=$((5 * runs + 4))

source bench/fuse_drives.sh

# Trees are made once and kept between cases and runs.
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

# The ratio a case's paste must reach against a reference at this pass's processor count, or - where
# none is set: target CASE REFERENCE (cp: cp -a and sync; parallel: the parallel cp -a and sync;
# rsync: rsync -a; rsync-fsync: rsync -a --fsync)
target() {
    local many=0
    [ "$cpus" -ge 8 ] && many=1
    case $1:$2 in
    tree10k:cp) if [ $many = 1 ]; then echo 0.35; elif [ "$cpus" = 2 ]; then echo 0.7; else echo -; fi ;;
    tree100k:cp | tree100x1k:cp) if [ $many = 1 ]; then echo 0.35; else echo -; fi ;;
    tree10k:parallel | tree100k:parallel | tree100x1k:parallel) if [ $many = 1 ]; then echo 1.2; else echo -; fi ;;
    flat10k:cp) if [ $many = 1 ] || [ "$cpus" = 2 ]; then echo 0.8; else echo -; fi ;;
    flat*:cp) if [ $many = 1 ]; then echo 0.8; else echo -; fi ;;
    *-again:rsync) if [ $many = 1 ]; then echo 0.3; else echo -; fi ;;
    fuse-*:rsync-fsync) echo 0.5 ;;
    fuse-*:cp) echo 1.3 ;;
    folders10k:cp) echo 0.9 ;;
    *) echo - ;;
    esac
}

# The table's rows, kept in a file as they come, so a case that fails loses only its own rows.
results_file=$work/rows-$cpus
: >"$results_file"
# report CASE WHAT OURS REFERENCE TARGET_RATIO [UNIT]: TARGET_RATIO - for a ratio measured only
report() {
    local r verdict=met unit=${6:-s} goal
    r=$(ratio "$3" "$4")
    if [ "$5" = - ]; then
        verdict=measured goal=
    else
        goal="≤ $5 ×"
        within "$r" "$5" || verdict=MISSED
    fi
    printf '| %s | %s | %s %s | %s %s | %s × | %s | %s |\n' "$1" "$2" "$3" "$unit" "$4" "$unit" "$r" "$goal" "$verdict" >>"$results_file"
}
# note CASE WHAT FIGURE: a measure without a target
note() {
    printf '| %s | %s | %s | | | | measured |\n' "$1" "$2" "$3" >>"$results_file"
}

# What the window adds to the engine alone, per file, in every copy case; the largest is checked. It is
# taken in processor time in user space, the least of the runs of each. The wall-clock times swing with
# the disk's write-back by far more than the window's share, and so does the kernel's processor time
# for the copies, which are the same calls in both; the window's own work is in user space.
adds_file=$work/window-adds-$cpus
# paste_case CASE ARGS PREPARE: the paste through the window and the engine alone, best of $runs each;
# the window's time goes to $window, the engine's note to the results
paste_case() {
    local name=$1 args=$2 prepare=$3 engine files window_cpu engine_cpu
    window=$(best_ours paste total "$args" "$prepare")
    files=$(cat "$work/files")
    window_cpu=$(cat "$work/cpu")
    engine=$(best_ours engine total "$args" "$prepare")
    engine_cpu=$(cat "$work/cpu")
    last_window=$window
    note "$name-engine" "the same through the copy engine alone" "$engine s"
    note "$name-cpu" "processor time, user + system, of the window's fastest run" "$(cat "$work/all-cpu") s"
    # The kernel splits processor time between user space and itself by its ticks of a few
    # milliseconds: a paste of fewer files is too short to show a share per file.
    if [ "$files" -ge 10000 ]; then echo "$window_cpu $engine_cpu $files $name" >>"$adds_file"; fi
}
# against CASE WHAT REFERENCE_KIND REFERENCE_TIME: the window's time of the case against a reference
against() {
    report "$1" "$2" "$window" "$4" "$(target "$1" "$3")"
    note "$1-$3-cpu" "processor time, user + system, of that reference's fastest run" "$(cat "$work/reference-cpu") s"
}
# copy_case CASE WHAT SOURCE PASTE_KIND [no-parallel]: a copy of SOURCE into a new folder against cp -a
# and, unless told, the parallel cp -a, both followed by sync -f, on a file system of the case's own
copy_case() {
    local name=$1 what=$2 src=$3 kind=$4 parallel_time reused_time dst
    target_fs_up "$src" "$copies"
    cp_time=$(best "cp -a $src \$dst/tree && sync -f \$dst" "$new_target")
    against_cp_cpu=$(cat "$work/reference-cpu")
    if [ "${5:-}" != no-parallel ]; then
        parallel_time=$(best "mkdir \$dst/tree && ls $src | xargs -P$cpus -I{} cp -a $src/{} \$dst/tree/ && sync -f \$dst" "$new_target")
        parallel_cpu=$(cat "$work/reference-cpu")
    fi
    if [ "$mode" = full ] && [ "$name" != "${name#flat}" ]; then
        rsync_time=$(best "rsync -a $src/ \$dst/tree/ && sync -f \$dst" "$new_target")
    fi
    paste_case "$name" "$kind $src \$dst/tree" "$new_target && mkdir \$dst/tree"
    echo "$against_cp_cpu" >"$work/reference-cpu"
    against "$name" "$what, into a new folder, against cp -a and sync" cp "$cp_time"
    if [ "${5:-}" != no-parallel ]; then
        echo "$parallel_cpu" >"$work/reference-cpu"
        against "$name" "the same against $cpus cp -a at once (ls | xargs -P$cpus) and sync" parallel "$parallel_time"
    fi
    if [ "$name" = flat200k ]; then
        eval "$new_target" && mkdir "$dst/tree"
        /usr/bin/time -o "$work/peak" -f '%M' "$bench" paste $kind "$src" "$dst/tree" >/dev/null 2>&1
        report "$name-memory" "peak memory of that paste (the whole program), against 128 MB" \
            "$(awk '{printf "%.1f", $1/1024}' "$work/peak")" 128 1.0 MB
    fi
    target_fs_down
    # the same on $work's own file system: into new folders, deleted only after the last, and into a
    # folder deleted just before
    local shared_time
    rm -rf "$work/new" && mkdir -p "$work/new"
    shared_time=$(best "cp -a $src \$dst/tree && sync -f \$dst" "dst=\$(mktemp -d -p $work/new run.XXXXXX) && sync")
    rm -rf "$work/new"
    report "$name-shared" "cp -a and sync into a new folder on $work's own disk, against the case's file system" \
        "$shared_time" "$cp_time" -
    reused_time=$(best "cp -a $src \$dst/tree && sync -f \$dst" "$reused")
    report "$name-reused" "cp -a and sync into a folder deleted just before, on $work's own disk, against a new one there" \
        "$reused_time" "$shared_time" -
    if [ "$mode" = full ]; then
        local fresh_window=$window
        paste_case "$name-reused" "$kind $src \$dst/tree" "$reused && mkdir \$dst/tree"
        report "$name-reused" "the paste into a folder deleted just before, against cp -a and sync into one" \
            "$window" "$reused_time" -
        window=$fresh_window
    fi
    rm -rf "$out"
}

plot_data=$work/per-file.dat
gap_file=$work/gaps-$cpus
: >"$gap_file"
: >"$adds_file"

run_case() {
    case $1 in
    tree10k | tree100k | tree100x1k)
        case $1 in
        tree10k) make_once tree10k "$bench generate-tree $work/tree10k 100 100 4096"
            what="10,000 × 4 KiB in 100 folders" ;;
        tree100k) make_once tree100k "$bench generate-tree $work/tree100k 1000 100 100"
            what="100,000 × 100 bytes in 1,000 folders" ;;
        tree100x1k) make_once tree100x1k "$bench generate-tree $work/tree100x1k 100 1000 4096"
            what="100,000 × 4 KiB in 100 folders of 1,000" ;;
        esac
        copy_case "$1" "$what, tree copy replacing" "$work/$1" "2 1" ;;
    tree10k-again | tree100k-again | flat200k-again)
        local src what
        case $1 in
        tree10k-again) make_once tree10k "$bench generate-tree $work/tree10k 100 100 4096"; src=$work/tree10k
            what="the tree of 10,000 files again" ;;
        tree100k-again) make_once tree100k "$bench generate-tree $work/tree100k 1000 100 100"; src=$work/tree100k
            what="the tree of 100,000 files again" ;;
        flat200k-again) make_once flat200k "$bench generate-tree $work/flat200k 1 200000 100"
            src=$work/flat200k/map000; what="the folder of 200,000 files again" ;;
        esac
        target_fs_up "$src" 2
        cp -a "$src" "$target_fs/tree" && sync
        rsync_time=$(best "rsync -a $src/ $target_fs/tree/")
        local kind="2 2"
        [ "$1" = flat200k-again ] && kind="1 2"
        paste_case "$1" "$kind $src $target_fs/tree" true
        report "$1" "$what, only where needed, against a no-op rsync -a" "$window" "$rsync_time" "$(target "$1" rsync)"
        if [ "$1" = flat200k-again ]; then
            /usr/bin/time -o "$work/peak" -f '%M' "$bench" paste 1 2 "$src" "$target_fs/tree" >/dev/null 2>&1
            report "$1-memory" "peak memory of that paste (the whole program, both lists full), against 128 MB" \
                "$(awk '{printf "%.1f", $1/1024}' "$work/peak")" 128 1.0 MB
        fi
        target_fs_down ;;
    flat1k | flat10k | flat100k | flat200k)
        local n=$((${1//[!0-9]/} * 1000)) parallel=
        make_once "$1" "$bench generate-tree $work/$1 1 $n 100"
        # One cp process per file: beyond 10,000 files the reference times the processes' start.
        [ "$n" -gt 10000 ] && parallel=no-parallel
        copy_case "$1" "a folder of $n files of 100 bytes, only where needed" "$work/$1/map000" "1 2" $parallel
        if [ "$mode" = full ]; then echo "$n $last_window $cp_time $rsync_time" >>"$plot_data"; fi ;;
    fresh10k)
        # A tree written a moment before it is copied: its files' times lie in the tick that still
        # runs, which the copy waits out; the window must stay alive meanwhile.
        local fresh_tree="rm -rf $work/fresh10k && $bench generate-tree $work/fresh10k 100 100 4096"
        make_once fresh10k "$fresh_tree"
        target_fs_up "$work/fresh10k" "$copies"
        cp_time=$(best "cp -a $work/fresh10k \$dst/tree && sync -f \$dst" "$new_target && $fresh_tree")
        paste_case "$1" "2 1 $work/fresh10k \$dst/tree" "$new_target && mkdir \$dst/tree && $fresh_tree"
        report "$1" "10,000 × 4 KiB written just before, tree copy replacing, against cp -a and sync" \
            "$window" "$cp_time" -
        target_fs_down ;;
    flat-scaling)
        for c in flat1k flat100k; do grep -q "^$((${c//[!0-9]/} * 1000)) " "$plot_data" 2>/dev/null || run_case "$c"; done
        small=$(awk '$1==1000 {print $2/1000}' "$plot_data" | tail -1)
        large=$(awk '$1==100000 {print $2/100000}' "$plot_data" | tail -1)
        report "$1" "time per file at 100,000 files against at 1,000" "$(awk -v t="$large" 'BEGIN {printf "%.1f", t*1e6}')" \
            "$(awk -v t="$small" 'BEGIN {printf "%.1f", t*1e6}')" 1.2 µs ;;
    folders10k)
        make_once folders10k "mkdir -p $work/folders10k && (cd $work/folders10k && seq -f 'd%05g' 1 10000 | xargs mkdir)"
        copy_case "$1" "a tree copy that creates 10,000 folders, only where needed" "$work/folders10k" "2 2" ;;
    scan11k | scan20k | scan111k)
        case $1 in
        scan11k) make_once deep4 "$bench generate-folders $work/deep4 10 4"; src=$work/deep4 ;;
        scan20k) make_once wide "mkdir -p $work/wide && (cd $work/wide && seq -f 'd%05g' 1 20000 | xargs mkdir)"; src=$work/wide ;;
        scan111k) make_once deep5 "$bench generate-folders $work/deep5 10 5"; src=$work/deep5 ;;
        esac
        find_time=$(best "find $src -type d")
        ours=$(best_ours paste scan "2 1 $src $out scan-only" "$reused")
        report "$1" "scan of $(find "$src" -type d | wc -l) folders against find -type d" "$ours" "$find_time" 1.0
        if [ "$1" = scan111k ]; then
            eval "$reused"
            /usr/bin/time -o "$work/peak" -f '%M' "$bench" paste 2 1 "$src" "$out" scan-only >/dev/null 2>&1
            report "$1-memory" "peak memory of that scan (the whole program), against 64 MB" \
                "$(awk '{printf "%.1f", $1/1024}' "$work/peak")" 64 1.0 MB
        fi ;;
    big1g)
        make_once big "mkdir -p $work/big && $bench generate-file $work/big/one.bin $((1024 * 1024 * 1024))"
        target_fs_up "$work/big" $((2 * runs + 1))
        cp_time=$(best "cp $work/big/one.bin \$dst/one.bin && sync -f \$dst" "$new_target")
        ours=$(best_ours paste total "1 1 $work/big \$dst" "$new_target")
        report "$1" "one file of 1 GiB against cp and sync (time; speed is the inverse)" "$ours" "$cp_time" 1.0
        target_fs_down ;;
    sparse10g)
        make_once sparse "mkdir -p $work/sparse && truncate -s 10G $work/sparse/disk.img && printf 'data' | dd of=$work/sparse/disk.img bs=1 seek=5000000000 conv=notrunc status=none"
        ours=$(best_ours paste total "1 1 $work/sparse $out" "$reused")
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
        target_fs_up "$src" $((runs + 1))
        local copy_best= flush_best= dst
        for _ in $(seq "$runs"); do
            eval "$new_target" && mkdir "$dst/tree"
            read -r _ copy _ flush _ < <("$bench" host-copy "$src" "$dst/tree")
            copy_best=$(echo "$copy $copy_best" | awk '{t=$1; if ($2!="" && $2<t) t=$2; print t}')
            flush_best=$(echo "$flush $flush_best" | awk '{t=$1; if ($2!="" && $2<t) t=$2; print t}')
        done
        target_fs_down
        note "$1" "the flush after copying $what (copy $copy_best s)" "$flush_best s" ;;
    slow-call)
        # A drive whose one call takes 3 s, as a share whose server stalls: the window still answers.
        make_once flat1k "$bench generate-tree $work/flat1k 1 1000 100"
        eval "$reused" && mkdir "$out/flat"
        line=$(SLOW_CALL_MS=3000 "$bench" paste 1 2 "$work/flat1k/map000" "$out/flat")
        report "$1" "longest time the window stood still, one call of the drive taking 3 s, against 50 ms" \
            "$(field "$line" gap)" 50 1.0 ms ;;
    stop-in-large)
        # Stop clicked in the middle of a large file among small ones: that file finishes, no later one
        # is copied.
        make_once mixed make_mixed
        eval "$reused" && mkdir "$out/flat"
        local stopped=1
        STOP_IN_FILE=$((64 * 1024 * 1024)) "$bench" paste 1 1 "$work/mixed" "$out/flat" >/dev/null 2>&1 \
            || { echo "the run was not stopped" >&2; stopped=0; }
        # In list order the small files after the large one are the z- ones.
        after=$(find "$out/flat" -name 'z-*' | wc -l)
        [ $stopped = 1 ] || after="the run not stopped:"
        cmp -s "$work/mixed/m-large.bin" "$out/flat/m-large.bin" || after="the large file not whole:"
        verdict=met; [ "$after" = 0 ] || verdict=MISSED
        printf '| %s | %s | %s | 0 | | = 0 | %s |\n' "$1" \
            "files copied after Stop was clicked during a file of 512 MiB among 900 small ones" "$after" "$verdict" >>"$results_file" ;;
    exit-hung)
        # Exit chosen while a call of the drive never returns: the program ends all the same.
        make_once flat1k "$bench generate-tree $work/flat1k 1 1000 100"
        eval "$reused" && mkdir "$out/flat"
        line=$(EXIT_HUNG=1 "$bench" paste 1 2 "$work/flat1k/map000" "$out/flat" || true)
        report "$1" "time from Exit to the end of the program, a call of the drive hung, against 3 s" \
            "$(echo "$line" | awk '/^exit/ {print $2}')" 3000 1.0 ms ;;
    fuse-exfat | fuse-ntfs | fuse-sshfs)
        # A tree onto a drive served through FUSE, where every call is a round trip to its driver or
        # server, against cp -a and sync and against rsync -a --fsync onto the same drive, each run
        # into a new folder of it. cp -a cannot give exFAT's files an owner, which it says, and goes
        # on.
        make_once tree3k "$bench generate-tree $work/tree3k 30 100 4096"
        local kind=${1#fuse-} drive=$work/fuse-drive cp_time rsync_time rsync_cpu
        mount_fuse_drive "$kind" "$drive"
        local onto="dst=\$(mktemp -d -p $drive run.XXXXXX)"
        rsync_time=$(best "{ rsync -a --fsync $work/tree3k/ \$dst/tree/ 2>/dev/null || true; }" "$onto")
        rsync_cpu=$(cat "$work/reference-cpu")
        cp_time=$(best "{ cp -a $work/tree3k \$dst/tree 2>/dev/null || true; } && sync -f \$dst" "$onto")
        paste_case "$1" "2 1 $work/tree3k \$dst/tree" "$onto && mkdir \$dst/tree"
        against "$1" "3,000 × 4 KiB in 30 folders onto $kind through FUSE, tree copy replacing, into a new folder, against cp -a and sync" \
            cp "$cp_time"
        echo "$rsync_cpu" >"$work/reference-cpu"
        against "$1" "the same against rsync -a --fsync onto the same drive" rsync-fsync "$rsync_time"
        unmount_fuse_drive "$drive" ;;
    *) echo "unknown case $1; cases: ${all_cases[*]}" >&2; exit 2 ;;
    esac
}

: >"$plot_data"
# Each case in a shell of its own, which leaves no file system or drive of its own mounted, so that one
# that fails is marked and the others still run.
cleanup_case() {
    target_fs_down
    if mountpoint -q "$work/fuse-drive"; then unmount_fuse_drive "$work/fuse-drive"; fi
}
for current_case in "${cases[@]}"; do
    echo "case $current_case on $cpus processors" >&2
    set +e
    (
        set -e
        trap cleanup_case EXIT
        run_case "$current_case"
    )
    case_status=$?
    set -e
    if [ $case_status -ne 0 ]; then
        echo "| $current_case | the case failed, see the error output | | | | | MISSED |" >>"$results_file"
    fi
done
rm -rf "$out"

read -r gap gap_case < <(sort -g "$gap_file" | tail -1) || true
[ -n "${gap:-}" ] && report "gap" "longest time the window stood still while files were copied (in $gap_case), against 20 ms" "$gap" 20 1.0 ms
if [ -s "$adds_file" ]; then
    read -r adds adds_case < <(awk '{printf "%.2f %s\n", ($1-$2)/$3*1e6, $4}' "$adds_file" | sort -g | tail -1)
    report "window-adds" "the processor time in user space the window adds to the engine alone, per file (most in $adds_case), against 3 µs" "$adds" 3 1.0 µs
fi

echo "| case | work | Dravelin | reference | ratio | target | |"
echo "|---|---|---|---|---|---|---|"
cat "$results_file"

if [ "${BENCH_PLOT:-}" = 1 ] && [ "$(wc -l <"$plot_data")" -ge 2 ] && command -v gnuplot >/dev/null; then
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
    echo "plot: $plot" >&2
fi
if grep -q '| MISSED |$' "$results_file"; then exit 1; fi
