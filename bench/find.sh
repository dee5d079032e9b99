#!/usr/bin/env bash
# The file finder against fdfind and find(1) on a tree of 200,000 folders and 600,000 files
# (built under /tmp, removed afterwards unless KEEP_TREE=1), the time until a million results
# are shown, and the job's system calls per folder and peak memory; then the real
# `tolmwin find '*'` and `tolmwin find '*.txt'` on a list that `tolmwin scanall` made of the
# tree, against `fdfind -H --no-ignore -g`, each into a file, turn about, on all cores and on two
# (taskset -c 0,1, both tools), with a check that both found the same *.txt files. Needs fdfind (Debian's fd-find) and strace, which it installs when missing. Not
# run by ./test.
#   bench/find.sh [tree root]
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/lib.sh
need_tools fdfind:fd-find strace:strace
root=${1:-/tmp/tolm-bench-find}
bench/build-targets bench_find tolmwin
tolmwin=$PWD/build-bench/tolmwin
[ "${KEEP_TREE:-0}" = 1 ] || trap 'rm -rf "$root" "$root-work"' EXIT
bench=build-bench/bench/bench_find
"$bench" "$root"
for threads in 1 2 4 8 12 16; do "$bench" "$root" job '*.txt' $threads 3; done
/usr/bin/time -f "%M" -o "$root-work/peak" "$bench" "$root" job '*.txt' >/dev/null
strace -c -f -o "$root-work/strace" "$bench" "$root" job '*.txt' >"$root-work/job"
folders=$(awk '{print $1}' "$root-work/job")
# The system calls per folder that the strace -c summary in $1 counts.
per_folder() { awk -v f="$folders" '$NF == "total" { printf "%.2f", $(NF-2) / f }' "$1"; }
echo "job for *.txt alone: peak $(cat "$root-work/peak") KiB"
echo "system calls per folder: $(per_folder "$root-work/strace")"
sed -n '3,10p' "$root-work/strace"

# The real command, on a list of its own scan.
out=$root-work
tree=$root/tree
mkdir -p "$out/win"
export TOLMWIN_WINDIR=$out/win TOLMWIN_DRIVES="C=$tree" TOLMWIN_OPENER=true
unset DISPLAY WAYLAND_DISPLAY
"$tolmwin" scanall >/dev/null
tolm_find() { "$tolmwin" find "$1" >"$out/tolm.txt"; }
fd_find() { fdfind -H --no-ignore -g "$1" "$tree" >"$out/fd.txt"; }
export -f tolm_find fd_find
export tolmwin out tree
for mask in '*' '*.txt'; do
    for cpus in all two; do
        pin=()
        [ "$cpus" = two ] && pin=(taskset -c 0,1)
        tolm_find "$mask"
        fd_find "$mask"
        rm -f "$out"/*.runs
        # Turn about, so that a busy moment of the machine does not fall on one side only.
        for run in 1 2 3 4 5; do
            timed "${pin[@]}" bash -c 'tolm_find "$1"' find "$mask" >>"$out/tolm.runs"
            timed "${pin[@]}" bash -c 'fd_find "$1"' find "$mask" >>"$out/fd.runs"
        done
        read -r tolmTime tolmPeak _ < <(best <"$out/tolm.runs")
        read -r fdTime _ < <(best <"$out/fd.runs")
        awk -v m="$mask" -v l="$cpus" -v t="$tolmTime" -v f="$fdTime" -v p="$tolmPeak" 'BEGIN {
            printf "tolmwin find %s, %s cores: %.2f s (peak %d KiB), fdfind -H --no-ignore -g %.2f s: ratio %.2f (aim at most 1), best of 5\n", m, l, t, p, f, t / f }'
    done
done
strace -c -f -o "$out/strace-tolm" bash -c 'tolm_find "$1"' find '*.txt'
echo "tolmwin find *.txt: $(per_folder "$out/strace-tolm") system calls per folder"
# tolmwin prints host paths, as fdfind does for an absolute root.
LC_ALL=C sort "$out/tolm.txt" >"$out/tolm.sorted"
LC_ALL=C sort "$out/fd.txt" >"$out/fd.sorted"
if cmp -s "$out/tolm.sorted" "$out/fd.sorted"; then
    echo "the same $(wc -l <"$out/tolm.sorted") files found by both"
else
    echo "DIFFERENT: tolmwin $(wc -l <"$out/tolm.sorted") lines, fdfind $(wc -l <"$out/fd.sorted"); first differences:"
    diff "$out/tolm.sorted" "$out/fd.sorted" | head -5
    exit 1
fi
