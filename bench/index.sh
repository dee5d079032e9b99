#!/usr/bin/env bash
# The lookups through the list's index against plocate's over the same paths: a seeded list of
# LINES lines (default 10,000,000, some 160 bytes a line, bench_index_list) and plocate's
# database of the same paths (plocate-build), warm cache, one core (--pin), five runs each,
# turn about (turns, in bench/lib.sh), the counts of both printed side by side. Then tolmwin cd of a
# rare text, tolmwin query printing a quarter of the lines into a file against grep -F -i, the
# index's size and the peak memory of its making, every keystroke of the matches list and of
# the desktop search, and a scan of a million folders with its index against the same scan
# without it. Work files under WORK (removed afterwards). Not run by ./test.
#   bench/index.sh [work directory] [lines]
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/lib.sh
need_tools /usr/bin/time:time plocate-build:plocate
bench/build-targets tolmwin bench_index_list bench_matches bench_searchprovider bench_index_build
tolmwin=$PWD/build-bench/tolmwin
lines=${2:-10000000}
cpu=${CPU:-2}
fresh_work "${1:-/tmp/tolm-bench-index}"
out=$work
list=$work/win/tolmwin.dat

echo "== writing $lines lines ..." >&2
build-bench/bench/bench_index_list "$lines" "$list" "$work/paths"
printf 'list: %s lines, %s bytes\n' "$lines" "$(stat -c %s "$list")"
# The folders that the printing and cd cases open exist: the quarter under Common and the
# rare ones.
(cd "$work/c" && { grep -a -e '^/Common' -e qzx "$work/paths" | sed 's|^/||'; } | xargs -d '\n' mkdir -p)

read -r t m _ < <(timed "$tolmwin" index)
printf 'tolmwin index: %s s, peak %s MiB; index %s bytes, %.2f %% of the list (aim: at most 12 %%, 128 MiB)\n' \
    "$t" "$((m / 1024))" "$(stat -c %s "$work/win/tolmwin.idx")" \
    "$(awk -v a="$(stat -c %s "$work/win/tolmwin.idx")" -v b="$(stat -c %s "$list")" 'BEGIN { print 100 * a / b }')"
plocate-build -l no -p "$work/paths" "$work/plocate.db"
printf 'plocate.db: %s bytes\n' "$(stat -c %s "$work/plocate.db")"
cat "$list" "$work/win/tolmwin.idx" "$work/plocate.db" >/dev/null

vs() { # label, the other tool's command (one string), then tolmwin's command
    local label=$1 other=$2
    shift 2
    echo "== $label"
    turns 5 "$cpu" "$other" "$@"
}
for text in qzx Kilimanjar Jvwqzt Common; do
    printf 'count %-11s tolmwin %s, plocate %s\n' "$text" \
        "$("$tolmwin" query --count "$text" || true)" "$(plocate -d "$work/plocate.db" -c -i "$text" || true)"
    vs "query --count $text vs plocate -c -i" "plocate -d $work/plocate.db -c -i $text" \
        "$tolmwin" query --count "$text"
done
vs "cd qzx vs plocate -c -i" "plocate -d $work/plocate.db -c -i qzx" "$tolmwin" cd qzx
printf 'query Common prints %s lines, grep -F -i %s\n' "$("$tolmwin" query Common | wc -l)" \
    "$(grep -a -F -i -c Common "$list")"
vs "query Common into a file vs grep -F -i" "sh -c 'exec grep -a -F -i Common $list >$work/g.out'" \
    sh -c "exec $tolmwin query Common >$work/q.out"

# Every prefix of each word, the first and second letters too; Common is a quarter of the lines.
echo "== the matches list, keystroke by keystroke (best of 5; aim: at most 20 ms)"
taskset -c "$cpu" build-bench/bench/bench_matches "$work" 0 "$work/win" Kilimanjaro Jvwqzt qzx Common
echo "== the desktop search, keystroke by keystroke (worst of 5; aim: at most 10 ms)"
export TOLMWIN_OPENER=/bin/true BENCH_ROUNDS=5
dbus-run-session -- bash -c '
  set -euo pipefail
  taskset -c "$1" build-bench/tolmwin search-provider &
  for _ in $(seq 100); do
    gdbus introspect --session --dest org.tolm.SearchProvider --object-path / >/dev/null 2>&1 && break
    sleep 0.05
  done
  status=0
  build-bench/bench/bench_searchprovider - Kilimanjaro Jvwqzt qzx Common || status=$?
  kill %1
  exit $status
' _ "$cpu"

echo "== a scan of a million folders, all cores, with its index and without"
rm -rf "$work/c" "$work/win"/*
bench/scan_index.sh "$work/scan"
