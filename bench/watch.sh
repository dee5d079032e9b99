#!/usr/bin/env bash
# The watcher (tolmwin watch) on a drive of FOLDERS folders (a million unless given) with a home
# folder of 40,000 inside it, real-length names, on its default budget, side by side with what a
# user has without it: a new folder found by `tolmwin cd` after `mkdir -p` (median and worst of
# ROUNDS) against the time of one `tolmwin scanall` and of `find -xdev -type d -name` for it; the
# CPU of the watcher's splice of one new folder against that of a scan; the watcher's CPU and
# wake-ups over an idle minute; and its memory (bench/watch_churn.sh has the rows where its
# watches run out). Prints each figure with its aim. Not run by ./test; takes several minutes
# (building the tree most of all).
#   bench/watch.sh [work directory] [folders] [rounds]
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/lib.sh
folders=${2:-1000000}
rounds=${3:-200}
bench/build-targets tolmwin
tolmwin=$PWD/build-bench/tolmwin
fresh_work "${1:-/tmp/tolm-bench-watch}"
home=$work/c/home/ann
export HOME=$home
out=$work/out
mkdir -p "$out"
list=$work/win/tolmwin.dat
watcher=""
stop() { [ -z "$watcher" ] || { kill -TERM "$watcher"; wait "$watcher" || true; watcher=""; }; }
trap 'stop; rm -rf "$work"' EXIT

echo "Building $folders folders (home: 40000)..."
python3 bench/make_tree.py random 40000 "$home"
python3 bench/make_tree.py random $((folders - 40000)) "$work/c/data"
printf 'node_modules\n' > "$work/win/tolmwin.exclude"
"$tolmwin" scanall 2>/dev/null
printf 'List: %s lines, %s MB\n' "$(grep -c $'\r' "$list")" "$(($(stat -c %s "$list") / 1000000))"
read -r scan_wall _ scan_cpu <<<"$(timed "$tolmwin" scanall)"
echo "One scanall: $scan_wall s, $scan_cpu CPU-s"

ms() { echo $(( ($(date +%s%N) - $1) / 1000000 )); }
start_watcher() {
    local began
    began=$(date +%s%N)
    env --default-signal=INT,TERM,HUP "$tolmwin" watch "$@" 2>"$out/said" &
    watcher=$!
    until grep -q watching "$out/said"; do sleep 0.01; done
    echo "  $(cat "$out/said") [$(ms "$began") ms from start, its first rescan included]"
}
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$watcher/stat"; }
hz=$(getconf CLK_TCK)

echo "Watcher on its default budget:"
start_watcher
grep VmRSS "/proc/$watcher/status" | awk '{ printf "  memory: %d MiB resident (aim <= 64)\n", $2 / 1024 }'

# mkdir -p anywhere in home, then cd until it finds it. The splices run on the watcher's main
# thread; its CPU over the rounds, a burst of one splice each, is given a splice.
thread_ms() { awk '{ print int($1 / 1000000) }' "/proc/$watcher/task/$watcher/schedstat"; }
: > "$out/found"
dirs=($(find "$home" -type d | shuf -n "$rounds" --random-source=<(yes)))
burst_before=$(thread_ms)
for ((i = 0; i < rounds; i++)); do
    name="new-folder-$i-$RANDOM"
    began=$(date +%s%N)
    mkdir -p "${dirs[i]}/$name"
    until "$tolmwin" cd "$name" >/dev/null 2>&1; do :; done
    ms "$began" >> "$out/found"
done
burst_ms=$(( ($(thread_ms) - burst_before) / rounds ))
sort -n "$out/found" | awk '{ a[NR] = $1 } END { printf "  mkdir -p -> cd finds it: median %d ms, worst %d ms of %d (aims 200, 1000)\n", a[int((NR + 1) / 2)], a[NR], NR }'
find_ms=$( { began=$(date +%s%N); find "$work/c" -xdev -type d -name "new-folder-0-*" >/dev/null; ms "$began"; } )
echo "  beside it: find -xdev -type d -name over the drive $find_ms ms; a scanall $scan_wall s; FSearch batches changes over 1.5 s"

# The CPU of one splice: one folder made, in the list of the whole drive, once the index is
# current again (the keeper makes it anew apart from the splice) and the last revision written
# out; five times. The write-out a second later and the whole process until the index is current
# again (the keeper's work included) are given beside it.
index_current() { [ "$(stat -c %.9Y "$work/win/tolmwin.idx")" \> "$(stat -c %.9Y "$list")" ]; }
wait_for_index() { for ((wait = 0; wait < 300; wait++)); do index_current && break; sleep 0.1; done; }
: > "$out/splice"
wait_for_index
for i in 1 2 3 4 5; do
    sleep 1.5
    before=$(thread_ms)
    all=$(cpu_ticks)
    mkdir "$home/one-more-folder-$i"
    until "$tolmwin" cd "one-more-folder-$i" >/dev/null 2>&1; do sleep 0.01; done
    sleep 0.5
    spliced=$(thread_ms)
    sleep 1.5
    written=$(thread_ms)
    wait_for_index
    echo "$((spliced - before)) $((written - spliced)) $(( ($(cpu_ticks) - all) * 1000 / hz ))" >> "$out/splice"
done
sort -n "$out/splice" | awk -v burst="$burst_ms" -v scan="$scan_cpu" '{ s[NR] = $1; w[NR] = $2; a[NR] = $3 } END {
    printf "  one folder made: %d ms of the splicing thread'"'"'s CPU, median of %d (%d to %d; aim <= 50; a scan: %s s); in the burst of the rounds above %d ms a splice\n", s[3], NR, s[1], s[NR], scan, burst
    printf "    beside it: the write-out a second later %d ms; the whole watcher until its index is current again %d ms\n", w[3], a[3] }'

# Idle: no wake-ups but for events, in any of the watcher's threads (the index's keeper too).
wakeups() { cat /proc/"$watcher"/task/*/status | awk '/^voluntary_ctxt_switches/ { s += $2 } END { print s }'; }
sleep 4 # past the keeper's settling after the last splice
before=$(cpu_ticks)
switches=$(wakeups)
sleep 60
echo "  idle 60 s: $(( ($(cpu_ticks) - before) * 1000 / hz )) ms of CPU, $(( $(wakeups) - switches )) wake-ups in its $(ls /proc/"$watcher"/task | wc -l) threads (aims <= 60 ms, 0)"

stop
