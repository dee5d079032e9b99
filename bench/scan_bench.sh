#!/usr/bin/env bash
# Times "tolmwin scanall" against "find ROOT -xdev -type d > file", "fdfind -H --no-ignore -t d
# . ROOT > file" and the floor, a minimal parallel getdents64 walk (bench_floor_walk), in one
# interleaved run, on all cores and on two (taskset -c 0,1, every tool), and tolmwin on one core,
# on trees of several shapes with names of real length (bench/make_tree.py): wide and shallow,
# random attachment to depth 12, long chains, one folder of 200,000 subfolders, random attachment
# to depth 40 with lines of up to 4,000 bytes (deep), the same with names of 200 to 250 bytes
# (longnames), and /usr; with find's count of folders beside the list's. Then
# the peak memory of tolmwin with each write of the list delayed by 100 ms (strace), on the
# biggest trees. Trees are built once under $TREES and kept for the next run (remove them with
# rm -rf $TREES). Needs fdfind (Debian's fd-find) and strace, which it installs when missing.
# Not run by ./test.
#   bench/scan_bench.sh [path of tolmwin]      (default: build-bench/tolmwin, built here)
#   SHAPES="wide:200000 random:1000000 ..." to choose the trees; SLOWED="random:3000000 ..." for
#   the slowed runs.
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/lib.sh
need_tools fdfind:fd-find strace:strace
bench/build-targets bench_floor_walk tolmwin
tolmwin=${1:-build-bench/tolmwin}
floor=$PWD/build-bench/bench/bench_floor_walk
TREES=${TREES:-/tmp/tolm-bench-trees}
SHAPES=${SHAPES:-"wide:200000 random:200000 chains:200000 onewide:200000 deep:200000 longnames:200000 wide:1000000 random:1000000 chains:1000000 deep:1000000 random:3000000 usr"}
SLOWED=${SLOWED:-"random:1000000 random:3000000 wide:1000000"}
RUNS=${RUNS:-3}
out=$(mktemp -d /tmp/tolm-bench-out.XXXXXX)
trap 'rm -rf "$out"' EXIT

# The root of the tree of a shape:folders word, built when missing.
tree_of() {
    [ "$1" = usr ] && { echo /usr; return; }
    local root=$TREES/${1%%:*}-${1#*:}
    if [ ! -e "$root/.complete" ]; then
        echo "building $root ..." >&2
        rm -rf "$root"
        mkdir -p "$TREES"
        python3 bench/make_tree.py "${1%%:*}" "${1#*:}" "$root"
        touch "$root/.complete"
    fi
    echo "$root"
}

mkdir -p "$out/win"
scan() { env TOLMWIN_WINDIR="$out/win" TOLMWIN_DRIVES="C=$1" QT_QPA_PLATFORM=none "$tolmwin" scanall; }
export -f scan
export tolmwin out floor

for shape in $SHAPES; do
    tree=$(tree_of "$shape")
    # Warm the caches once for every tool, so that none pays for the first read from disk.
    scan "$tree"
    find "$tree" -xdev -type d >"$out/find.txt"
    fdfind -H --no-ignore -t d . "$tree" >"$out/fd.txt"
    "$floor" "$tree" >/dev/null
    folders=$(wc -l <"$out/win/tolmwin.dat")
    found=$(wc -l <"$out/find.txt")
    bytes=$(wc -c <"$out/win/tolmwin.dat")
    rm -f "$out"/*.runs
    # Turn about, so that a busy moment of the machine does not fall on one side only.
    for run in $(seq "$RUNS"); do
        for cpus in all two one; do
            pin=()
            [ "$cpus" = two ] && pin=(taskset -c 0,1)
            [ "$cpus" = one ] && pin=(taskset -c 0)
            timed "${pin[@]}" bash -c 'scan "$1"' scan "$tree" >>"$out/tolm-$cpus.runs"
            [ "$cpus" = one ] && continue
            timed "${pin[@]}" bash -c 'find "$1" -xdev -type d > "$2"' find "$tree" "$out/find.txt" >>"$out/find-$cpus.runs"
            timed "${pin[@]}" bash -c 'fdfind -H --no-ignore -t d . "$1" > "$2"' fd "$tree" "$out/fd.txt" >>"$out/fd-$cpus.runs"
            timed "${pin[@]}" "$floor" "$tree" >>"$out/floor-$cpus.runs"
        done
    done
    read -r oneTime _ < <(best <"$out/tolm-one.runs")
    for cpus in all two; do
        read -r tolmTime tolmPeak tolmCpu < <(best <"$out/tolm-$cpus.runs")
        read -r findTime _ < <(best <"$out/find-$cpus.runs")
        read -r fdTime _ < <(best <"$out/fd-$cpus.runs")
        read -r floorTime _ < <(best <"$out/floor-$cpus.runs")
        awk -v s="$shape" -v n="$folders" -v m="$found" -v b="$bytes" -v l="$cpus" -v t="$tolmTime" -v f="$findTime" \
            -v d="$fdTime" -v w="$floorTime" -v o="$oneTime" -v c="$tolmCpu" -v p="$tolmPeak" 'BEGIN {
            printf "%-15s %8d folders, find %d (%3.0f B a line), %s cores: tolmwin %6.2f s = %.2f of find, %.2f of fdfind, %.2f of the floor (fdfind %.2f of the floor); %.1f cores busy, peak %d KiB",
                s, n, m, b / n, l, t, t / f, t / d, t / w, d / w, c / t, p
            if (l == "all") printf "; all cores %.2f of one", t / o
            printf " [find %.2f s, fdfind %.2f s, floor %.2f s]\n", f, d, w }'
    done
done

# Peak memory with the list on a slow disk: each write of the list waits 100 ms.
for shape in $SLOWED; do
    tree=$(tree_of "$shape")
    read -r time peak _ < <(timed strace -f -qq -o /dev/null -e trace=write -e inject=write:delay_exit=100000 \
        bash -c 'scan "$1"' scan "$tree")
    echo "$shape, every write of the list delayed 100 ms: peak $peak KiB ($time s)"
done
