#!/usr/bin/env bash
# Whether the watcher (tolmwin watch) keeps the list right where its watches run out: a drive of
# FOLDERS folders (a million unless given) with a home folder of 40,000 inside it, real-length
# names, the watcher on its default budget (a quarter of max_user_watches), each row against a
# fresh `tolmwin scanall` of the same tree:
#  - ROUNDS rounds (20 unless given) of 1,000 random changes in home (make, remove, rename, move
#    subtrees in, out and within, chmod 000/755/111, hidden and excluded names), seeded and logged
#    in OUT/changes.MODE.ROUND, then 2 s of quiet: the list against a fresh scanall byte for byte,
#    the watcher and the scan on one core (taskset -c 0) and on all;
#  - cp -a of a tree of 100,000 folders into home: how long after the copy's end the list is the
#    fresh scan's (the scan made once the copy ended, then the list compared every 50 ms);
#  - the watches set at start for a budget of 50,000, the watcher's own figure, beside
#    inotifywait -r setting them on home's 40,000 folders;
#  - a folder made outside what is watched (--watch-limit 1000) found by tolmwin cd's look-again,
#    against one scanall.
# Prints each figure with its aim, and FSearch's batching and the inotify figures beside them.
# Not run by ./test; takes half an hour or more. A work directory given is kept, and a later run
# with the same FOLDERS uses its tree again.
#   bench/watch_churn.sh [work directory] [folders] [rounds]
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/lib.sh
need_tools inotifywait:inotify-tools taskset:util-linux
folders=${2:-1000000}
rounds=${3:-20}
bench/build-targets tolmwin
tolmwin=$PWD/build-bench/tolmwin
work=${1:-/tmp/tolm-bench-churn}
keep=${1:+yes}
home=$work/c/home/ann
out=$work/out
list=$work/win/tolmwin.dat
watcher=""
stop() { [ -z "$watcher" ] || { kill -TERM "$watcher"; wait "$watcher" || true; watcher=""; }; }
trap 'stop; [ -n "$keep" ] || rm -rf "$work"' EXIT
export TOLMWIN_WINDIR=$work/win TOLMWIN_DRIVES="C=$work/c" HOME=$home
unset DISPLAY WAYLAND_DISPLAY

if [ "$(cat "$work/tree.made" 2>/dev/null)" != "$folders" ]; then
    echo "Building $folders folders (home: 40000) and a tree of 100000 to copy..."
    rm -rf "$work"
    mkdir -p "$work"
    python3 bench/make_tree.py random 40000 "$work/home"
    python3 bench/make_tree.py random $((folders - 40000)) "$work/c/data"
    python3 bench/make_tree.py random 100000 "$work/copied"
    echo "$folders" > "$work/tree.made"
fi
# Home as it was made, with nothing beside it, before each mode's rounds and each row.
fresh_home() {
    rm -rf "$work/c/home"
    mkdir -p "$work/c/home"
    cp -a "$work/home" "$home"
}
fresh_home
rm -rf "$work/win" "$work/oracle" "$out"
mkdir -p "$work/win" "$work/oracle" "$out"
printf 'node_modules\n' > "$work/win/tolmwin.exclude"
cp "$work/win/tolmwin.exclude" "$work/oracle/"
"$tolmwin" scanall 2>/dev/null
printf 'List: %s lines, %s MB; load average %s\n' "$(grep -c $'\r' "$list")" \
    "$(($(stat -c %s "$list") / 1000000))" "$(cut -d' ' -f1-3 /proc/loadavg)"
median() { sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }
scan_time() { # median wall seconds of 3 scanalls, with the given prefix (taskset) if any
    for _ in 1 2 3; do timed "$@" "$tolmwin" scanall | cut -d' ' -f1; done | median
}
scan_all=$(scan_time)
scan_one=$(scan_time taskset -c 0)
echo "One scanall: $scan_all s on all cores, $scan_one s on one (medians of 3)"

ms() { echo $((($(date +%s%N) - $1) / 1000000)); }
# Starts the watcher (with taskset -c 0 first for one core) and waits for its start message.
start_watcher() {
    "$@" 2>"$out/said" &
    watcher=$!
    until grep -q watching "$out/said"; do sleep 0.01; done
}
# A fresh scan of the same tree into oracle/ (with the given prefix), against the watcher's list.
oracle_equal() {
    TOLMWIN_WINDIR=$work/oracle "$@" "$tolmwin" scanall 2>/dev/null
    cmp -s "$list" "$work/oracle/tolmwin.dat" && echo equal || echo DIFFERENT
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

# Random changes in home: make, remove, rename, move within, out to home/../outside and in from
# there, chmod, hidden and excluded names. Seeded; each change is logged. What is removed or moved
# out has at most 50 folders, so that home stays about its size round after round.
churn() { # seed log
    python3 - "$home" "$work/c/home/outside" "$1" > "$2" <<'PY'
import os, random, shutil, sys
home, outside, seed = sys.argv[1], sys.argv[2], int(sys.argv[3])
os.makedirs(outside, exist_ok=True)
rng = random.Random(seed)
print("seed", seed)
dirs, small = [], []
for i in range(1000):
    if i % 100 == 0:
        dirs = [d for d, _, _ in os.walk(home)]
        size = dict.fromkeys(dirs, 1)
        for d in reversed(dirs):
            if d != home:
                size[os.path.dirname(d)] += size[d]
        small = [d for d in dirs if size[d] <= 50]
    k = rng.randrange(9)
    d = rng.choice(small if k in (3, 6) else dirs)
    try:
        if k < 3:
            new = os.path.join(d, rng.choice(["new", ".hidden", "node_modules", "Proj"]) + str(i), "x")
            print("make", new)
            os.makedirs(new)
        elif k == 3 and d != home:
            print("remove", d)
            shutil.rmtree(d)
        elif k == 4 and d != home:
            to = os.path.join(os.path.dirname(d), "renamed" + str(i))
            print("rename", d, to)
            os.rename(d, to)
        elif k == 5 and d != home:
            to = os.path.join(rng.choice(dirs), "moved" + str(i))
            print("move within", d, to)
            os.rename(d, to)
        elif k == 6 and d != home:
            print("move out", d)
            os.rename(d, os.path.join(outside, "out" + str(i)))
        elif k == 7:
            outs = os.listdir(outside)
            if outs:
                came = os.path.join(outside, rng.choice(outs))
                print("move in", came, d)
                os.rename(came, os.path.join(d, "in" + str(i)))
        elif d != home:
            mode = rng.choice([0o000, 0o755, 0o111])
            print("chmod", oct(mode), d)
            os.chmod(d, mode)
    except OSError as e:
        print("  failed:", e)
PY
}

for mode in one all; do
    pin=()
    [ "$mode" = one ] && pin=(taskset -c 0)
    fresh_home
    "$tolmwin" scanall 2>/dev/null
    start_watcher "${pin[@]}" "$tolmwin" watch
    equal=0
    for ((r = 1; r <= rounds; r++)); do
        churn $((3500 + r)) "$out/changes.$mode.$r"
        sleep 2
        if [ "$(oracle_equal "${pin[@]}")" = equal ]; then
            equal=$((equal + 1))
        else
            diff "$list" "$work/oracle/tolmwin.dat" | head -20 > "$out/diff.$mode.$r" || true
            echo "  round $r: DIFFERENT (changes in $out/changes.$mode.$r, diff in $out/diff.$mode.$r)"
        fi
    done
    stop
    printf '1000 random changes, 2 s of quiet, on %s core%s: %d of %d rounds equal to a fresh scanall (aim: all; home has %d folders after them); load average %s\n' \
        "$mode" "$([ "$mode" = one ] || echo s)" "$equal" "$rounds" "$(find "$home" -type d | wc -l)" \
        "$(cut -d' ' -f1-3 /proc/loadavg)"
done

# cp -a of 100,000 folders into home, the watcher on all cores.
fresh_home
"$tolmwin" scanall 2>/dev/null
start_watcher "$tolmwin" watch
began=$(date +%s%N)
cp -a "$work/copied" "$home/copied"
copy_ms=$(ms "$began")
ended=$(date +%s%N)
TOLMWIN_WINDIR=$work/oracle "$tolmwin" scanall 2>/dev/null
oracle_ms=$(ms "$ended")
until cmp -s "$list" "$work/oracle/tolmwin.dat"; do
    [ "$(ms "$ended")" -lt 60000 ] || break
    sleep 0.05
done
equal_ms=$(ms "$ended")
cmp -s "$list" "$work/oracle/tolmwin.dat" && verdict="equal $equal_ms ms" || verdict="NOT equal"
stop
printf 'cp -a of 100000 folders into home (%d ms): the list %s after the copy'"'"'s end (aim <= 5000; the fresh scan made then took %d ms, one scanall %s s: ratio %s); load average %s\n' \
    "$copy_ms" "$verdict" "$oracle_ms" "$scan_all" "$(ratio "$equal_ms" "$(awk -v s="$scan_all" 'BEGIN { print s * 1000 }')")" \
    "$(cut -d' ' -f1-3 /proc/loadavg)"
fresh_home
"$tolmwin" scanall 2>/dev/null

# The watches set at start for a budget of 50,000, as the watcher says (the list's drives read
# from the list included), beside inotifywait -r on home.
for _ in 1 2 3; do
    start_watcher "$tolmwin" watch --watch-limit 50000
    sed -n 's/.*watches set in \([0-9.]*\) s.*/\1/p' "$out/said"
    stop
done | median > "$out/ours"
for _ in 1 2 3; do
    began=$(date +%s%N)
    inotifywait -r -m -e create "$home" 2>"$out/theirs.said" >/dev/null &
    theirs=$!
    until grep -q "Watches established" "$out/theirs.said"; do sleep 0.01; done
    echo "$(ms "$began")"
    kill "$theirs"
    wait "$theirs" || true
done | median > "$out/theirs"
home_folders=$(find "$home" -type d | wc -l)
printf 'Watches for a budget of 50000: set in %s s (aim <= 2; median of 3); inotifywait -r on home'"'"'s %d folders: %s ms, per watch %s times ours; load average %s\n' \
    "$(cat "$out/ours")" "$home_folders" "$(cat "$out/theirs")" \
    "$(awk -v t="$(cat "$out/theirs")" -v n="$home_folders" -v o="$(cat "$out/ours")" 'BEGIN { printf "%.2f", (t / n) / (o * 1000 / 50000) }')" \
    "$(cut -d' ' -f1-3 /proc/loadavg)"

# Outside what is watched: cd's look-again. The look-again wants a list older than 10 s and a last
# full scan under 2 s: the list is aged, and the record of the last scan says 400 ms.
start_watcher "$tolmwin" watch --watch-limit 1000
mkdir -p "$work/c/data/unwatched-new-folder"
touch -d '20 seconds ago' "$list"
echo "$(($(date +%s) - 20)) 400" > "$work/win/tolmwin.scanned"
read -r cd_wall _ _ <<<"$(timed "$tolmwin" cd unwatched-new-folder)"
"$tolmwin" cd unwatched-new-folder >/dev/null 2>&1 && verdict=found || verdict="NOT found"
stop
rmdir "$work/c/data/unwatched-new-folder"
printf 'A folder made outside the watches (--watch-limit 1000): cd %s in %s s, one scanall %s s: ratio %s (aim <= 1.5); load average %s\n' \
    "$verdict" "$cd_wall" "$scan_all" "$(ratio "$cd_wall" "$scan_all")" "$(cut -d' ' -f1-3 /proc/loadavg)"

printf 'Beside them: FSearch batches changes over 1.5 s and rescans on overflow; inotify here: max_user_watches %s (the default budget a quarter: %s), max_queued_events %s; the issue measured 200,667 watches added in 2.4 s on one core, about 1.2 KB a watch, and 6 events for a moved subtree of 294,777 folders.\n' \
    "$(cat /proc/sys/fs/inotify/max_user_watches)" "$(($(cat /proc/sys/fs/inotify/max_user_watches) / 4))" \
    "$(cat /proc/sys/fs/inotify/max_queued_events)"
