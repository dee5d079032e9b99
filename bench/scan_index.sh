#!/usr/bin/env bash
# A scan of a random tree of FOLDERS folders (default 1,000,000, bench/make_tree.py), all cores,
# with the list's index and without it: bench_scan_index runs the scan of "tolmwin scanall",
# the same code but for the index step. RUNS runs of each (default 7), in turns, after one of
# each to warm the caches; prints the median wall times, their ratio (aim: at most 1.1), the
# peak memory of each and the load average. TREE=DIR scans a tree made before instead (kept).
# Not run by ./test.
#   bench/scan_index.sh [work directory] [folders]
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/lib.sh
bench/build-targets bench_scan_index
bench=$PWD/build-bench/bench/bench_scan_index
folders=${2:-1000000}
runs=${RUNS:-7}
fresh_work "${1:-/tmp/tolm-bench-scan-index}"
out=$work
if [ -n "${TREE:-}" ]; then
    export TOLMWIN_DRIVES="C=$TREE"
else
    echo "== making a tree of $folders folders ..." >&2
    python3 bench/make_tree.py random "$folders" "$work/c/tree"
fi
"$bench" index && "$bench" none
with=() without=()
for _ in $(seq "$runs"); do
    with+=("$(timed "$bench" index)")
    without+=("$(timed "$bench" none)")
done
median() { sort -n -k1,1 | awk '{ t[NR] = $1; if ($2 > m) m = $2 } END { print t[int((NR + 1) / 2)], m }'; }
read -r wt wm < <(printf '%s\n' "${with[@]}" | median)
read -r nt nm < <(printf '%s\n' "${without[@]}" | median)
printf 'list: %s lines; scan with its index %s s (peak %s MiB), without %s s (peak %s MiB), median of %s; ratio %.3f (aim: at most 1.1); %s\n' \
    "$(wc -l <"$work/win/tolmwin.dat")" "$wt" "$((wm / 1024))" "$nt" "$((nm / 1024))" "$runs" \
    "$(awk -v a="$wt" -v b="$nt" 'BEGIN { print a / b }')" "$(uptime | sed 's/.*load/load/')"
