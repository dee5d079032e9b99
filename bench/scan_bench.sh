#!/usr/bin/env bash
# Times "tolmwin scanall" against "find ROOT -xdev -type d > file" and "fdfind -H --no-ignore -t d
# . ROOT > file" in one interleaved run, on all cores and on two (taskset -c 0,1, every tool), on
# tree A (200,000 folders, 600,000 files) and tree B (1,010,100 folders), built under /tmp and
# removed afterwards unless KEEP_TREES=1. Prints the ratios, the peak memories (and the peak on a
# 1,000-folder tree), the system calls per folder and the cores used. Needs fdfind (Debian's
# fd-find) and strace, which it installs when missing. Not run by ./test.
#   bench/scan_bench.sh [path of tolmwin]      (default: build-bench/tolmwin, built here)
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/lib.sh
need_tools fdfind:fd-find strace:strace
tolmwin=${1:-}
if [ -z "$tolmwin" ]; then
    bench/build-targets tolmwin
    tolmwin=build-bench/tolmwin
fi
treeA=/tmp/tolm-bench-200k
treeB=/tmp/tolm-bench-1m
small=/tmp/tolm-bench-1k
out=$(mktemp -d /tmp/tolm-bench-out.XXXXXX)
if [ "${KEEP_TREES:-0}" = 1 ]; then
    trap 'rm -rf "$out"' EXIT
else
    trap 'rm -rf "$out" "$treeA" "$treeB" "$small"' EXIT
fi

# Fanout A x B x C under ROOT: A + A*B + A*B*C folders, FILES files in each leaf and a file in
# each top folder. Reused when a previous run completed it.
make_tree() {
    local root=$1 a=$2 b=$3 c=$4 files=$5
    [ -e "$root/.complete" ] && return
    echo "building $root ($a x $b x $c, $files files a leaf) ..." >&2
    rm -rf "$root"
    mkdir -p "$root"
    python3 - "$root" "$a" "$b" "$c" "$files" <<'PY'
import os, sys
root, a, b, c, files = sys.argv[1], *map(int, sys.argv[2:])
for i in range(a):
    top = os.path.join(root, f"folder-{i}")
    os.mkdir(top)
    open(os.path.join(top, "readme.txt"), "w").close()
    for j in range(b):
        mid = os.path.join(top, f"sub-{j}")
        os.mkdir(mid)
        for k in range(c):
            leaf = os.path.join(mid, f"leaf-{k}")
            os.mkdir(leaf)
            for f in range(files):
                open(os.path.join(leaf, f"file-{f}.txt" if f == 0 else f"file-{f}.bin"), "w").close()
PY
    touch "$root/.complete"
}
make_tree "$treeA" 20 100 99 3
make_tree "$treeB" 100 100 100 0
make_tree "$small" 10 10 10 0

mkdir -p "$out/win"
scan() { env TOLMWIN_WINDIR="$out/win" TOLMWIN_DRIVES="C=$1" "$tolmwin" scanall; }
export -f scan
export tolmwin out
cores=$(nproc)
declare -A peaks

for tree in "$treeA" "$treeB"; do
    name=$([ "$tree" = "$treeA" ] && echo A || echo B)
    # Warm the caches once for every tool, so that none pays for the first read from disk.
    scan "$tree"
    find "$tree" -xdev -type d > "$out/find.txt"
    fdfind -H --no-ignore -t d . "$tree" > "$out/fd.txt"
    folders=$(wc -l < "$out/win/tolmwin.dat")
    for cpus in all two; do
        pin=()
        [ "$cpus" = two ] && pin=(taskset -c 0,1)
        rm -f "$out"/*.runs
        # Turn about, so that a busy moment of the machine does not fall on one side only.
        for run in 1 2 3 4 5; do
            timed "${pin[@]}" bash -c 'scan "$1"' scan "$tree" >> "$out/tolm.runs"
            timed "${pin[@]}" bash -c 'find "$1" -xdev -type d > "$2"' find "$tree" "$out/find.txt" >> "$out/find.runs"
            timed "${pin[@]}" bash -c 'fdfind -H --no-ignore -t d . "$1" > "$2"' fd "$tree" "$out/fd.txt" >> "$out/fd.runs"
        done
        read -r tolmTime tolmPeak tolmCpu < <(best < "$out/tolm.runs")
        read -r findTime findPeak _ < <(best < "$out/find.runs")
        read -r fdTime fdPeak _ < <(best < "$out/fd.runs")
        label=$([ "$cpus" = two ] && echo "2 cores" || echo "$cores cores")
        peaks[$cpus]=$tolmPeak
        awk -v n="$name" -v l="$label" -v t="$tolmTime" -v f="$findTime" -v d="$fdTime" -v c="$tolmCpu" \
            -v p="$tolmPeak" 'BEGIN { printf "scan %s, %s: tolmwin %.2f s (%.2f of find, %.2f of fdfind; %.1f cores busy, peak %d KiB), find %.2f s, fdfind %.2f s\n", n, l, t, t / f, t / d, c / t, p, f, d }'
    done
    strace -c -f -o "$out/strace.txt" bash -c 'scan "$1"' scan "$tree" >/dev/null 2>&1
    calls=$(awk '$NF == "total" {print $(NF-2)}' "$out/strace.txt")
    awk -v c="$calls" -v f="$folders" -v n="$name" 'BEGIN { printf "scan %s: %d folders, %.2f system calls per folder (aim at most 3.5)\n", n, f, c / f }'
    sed -n '3,9p' "$out/strace.txt"
    if [ "$tree" = "$treeB" ]; then
        for run in 1 2 3; do timed bash -c 'scan "$1"' scan "$small" >> "$out/small.runs"; done
        read -r _ smallPeak _ < <(best < "$out/small.runs")
        for cpus in all two; do
            echo "peak on the 1,000-folder tree: ${smallPeak} KiB; on B ${peaks[$cpus]} KiB ($cpus cores), growth $((peaks[$cpus] - smallPeak)) KiB (aim within 8192)"
        done
    fi
done
