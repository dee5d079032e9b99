#!/usr/bin/env bash
# Times "tolmwin scanall" against "find ROOT -xdev -type d > file" on a tree of about a million
# folders, and prints the ratio of wall times, both peak memories, the peak on a 1,000-folder
# tree, and the system calls per folder. Not run by ./test.
#   bench/scan_bench.sh [path of tolmwin]      (default: build-release/tolmwin, built here)
set -euo pipefail
cd "$(dirname "$0")/.."
tolmwin=${1:-}
if [ -z "$tolmwin" ]; then
    cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
    cmake --build build-release --target tolmwin >/dev/null
    tolmwin=build-release/tolmwin
fi
big=/tmp/tolm-bench-1m
small=/tmp/tolm-bench-1k
out=$(mktemp -d /tmp/tolm-bench-out.XXXXXX)
trap 'rm -rf "$out"' EXIT

# Fanout A x B x C under ROOT: A + A*B + A*B*C folders and a file in each top folder. Reused
# when a previous run completed it.
make_tree() {
    local root=$1 a=$2 b=$3 c=$4
    [ -e "$root/.complete" ] && return
    echo "building $root ($a x $b x $c) ..." >&2
    rm -rf "$root"
    mkdir -p "$root"
    python3 - "$root" "$a" "$b" "$c" <<'PY'
import os, sys
root, a, b, c = sys.argv[1], *map(int, sys.argv[2:])
for i in range(a):
    top = os.path.join(root, f"folder-{i}")
    os.mkdir(top)
    open(os.path.join(top, "readme.txt"), "w").close()
    for j in range(b):
        mid = os.path.join(top, f"sub-{j}")
        os.mkdir(mid)
        for k in range(c):
            os.mkdir(os.path.join(mid, f"leaf-{k}"))
PY
    touch "$root/.complete"
}
make_tree "$big" 100 100 100
make_tree "$small" 10 10 10

# Runs a command once; prints its wall time in seconds and its peak RSS in KiB.
timed() {
    /usr/bin/time -f "%e %M" -o "$out/time" "$@" >/dev/null 2>&1
    cat "$out/time"
}

# Keeps the lowest wall time and the highest peak of the runs fed to it as "time peak" lines.
best() { awk 'NR == 1 || $1 < t { t = $1 } $2 > m { m = $2 } END { print t, m }'; }

scanBig=(env TOLMWIN_WINDIR="$out/win" TOLMWIN_DRIVES="C=$big" "$tolmwin" scanall)
scanSmall=(env TOLMWIN_WINDIR="$out/win" TOLMWIN_DRIVES="C=$small" "$tolmwin" scanall)
mkdir -p "$out/win"

# Warm the caches once for both, so neither pays for the first read from disk.
"${scanBig[@]}"
find "$big" -xdev -type d > "$out/find.txt"
folders=$(wc -l < "$out/win/tolmwin.dat")

# Turn about, so that a busy moment of the machine does not fall on one side only.
for run in 1 2 3; do
    timed "${scanBig[@]}" >> "$out/tolm.runs"
    timed bash -c 'find "$1" -xdev -type d > "$2"' find "$big" "$out/find.txt" >> "$out/find.runs"
    timed "${scanSmall[@]}" >> "$out/small.runs"
done
read -r tolmTime tolmPeak < <(best < "$out/tolm.runs")
read -r findTime findPeak < <(best < "$out/find.runs")
read -r smallTime smallPeak < <(best < "$out/small.runs")

strace -c -f -o "$out/strace.txt" "${scanBig[@]}" >/dev/null 2>&1
calls=$(awk '$NF == "total" {print $(NF-2)}' "$out/strace.txt")

echo "folders listed:              $folders (find: $(wc -l < "$out/find.txt"))"
echo "tolmwin scanall:             ${tolmTime} s, peak ${tolmPeak} KiB"
echo "find -xdev -type d > file:   ${findTime} s, peak ${findPeak} KiB"
awk -v a="$tolmTime" -v b="$findTime" 'BEGIN { printf "ratio tolmwin/find:          %.2f (aim at most 0.60)\n", a / b }'
echo "peak on the 1,000-folder tree: ${smallPeak} KiB; growth $((tolmPeak - smallPeak)) KiB (aim within 2048)"
awk -v c="$calls" -v f="$folders" 'BEGIN { printf "system calls per folder:     %.2f (aim at most 4)\n", c / f }'
echo "busiest system calls of tolmwin:"
sed -n '3,9p' "$out/strace.txt"
