#!/usr/bin/env bash
# tolmwin watch in real processes: a folder made under the home folder is found by tolmwin cd a
# moment later; a second watcher says so and exits 75; --watch-limit leaves folders unwatched
# and says how many; SIGTERM and SIGINT end it with 0 at any moment, a revision of the list
# included, leaving the list whole and nothing beside it; after changes and quiet the list is the
# one scanall writes.
set -euo pipefail
tolmwin=$1
work=$(mktemp -d /tmp/tolm-e2e-watch.XXXXXX)
watcher=""
cleanup() {
    [ -n "$watcher" ] && { kill -KILL "$watcher" 2>/dev/null; wait "$watcher" 2>/dev/null; }
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

unset DISPLAY WAYLAND_DISPLAY
export QT_QPA_PLATFORM=no-such-platform
mkdir -p "$work"/c/home/ann "$work"/win "$work"/oracle
seq -f "$work/c/usr/f%g/g" 1 3000 | xargs mkdir -p
export TOLMWIN_WINDIR=$work/win TOLMWIN_DRIVES="C=$work/c" HOME=$work/c/home/ann
list=$work/win/tolmwin.dat
"$tolmwin" scanall 2>/dev/null

start_watcher() {
    env --default-signal=INT,TERM,HUP "$tolmwin" watch "$@" 2>"$work/said" &
    watcher=$!
    for _ in $(seq 100); do grep -q "watching" "$work/said" && return; sleep 0.05; done
    fail "the watcher never said what it watches: $(cat "$work/said")"
}
stop_watcher() {
    kill "-$1" "$watcher"
    local status=0
    wait "$watcher" || status=$?
    watcher=""
    [ "$status" = 0 ] || fail "SIG$1 ended the watcher with $status"
}
# Waits until cd finds the text; fails after a few seconds.
found() {
    for _ in $(seq 60); do "$tolmwin" cd "$1" >/dev/null 2>&1 && return; sleep 0.05; done
    fail "tolmwin cd $1 never found it"
}
oracle_equal() {
    TOLMWIN_WINDIR=$work/oracle "$tolmwin" scanall 2>/dev/null
    cmp -s "$list" "$work/oracle/tolmwin.dat" || fail "$1: the list is not the one a scan writes"
}

start_watcher
grep -q "^tolmwin: watching 6004 folders; last full scan at " "$work/said" ||
    fail "the watcher said: $(cat "$work/said")"
status=0
"$tolmwin" watch 2>"$work/second" || status=$?
[ "$status" = 75 ] || fail "a second watcher exited with $status"
grep -q "another watcher keeps the directory list in $work/win fresh already" "$work/second" ||
    fail "a second watcher said: $(cat "$work/second")"

mkdir -p "$HOME/projects/tolm-new-clone/src"
found tolm-new-clone
mv "$HOME/projects" "$work/c/usr/f7/moved-projects"
rm -r "$work/c/usr/f9"
mkdir -p "$work/c/usr/f3/g/.hidden/x" "$work/c/usr/f4/node_modules"
sleep 1
oracle_equal "after changes and quiet"
stop_watcher TERM

# Stopped at once, during its first revision or in a later one: the list whole, nothing left.
for delay in 0 0.02 0.05 0.1; do
    env --default-signal=INT,TERM,HUP "$tolmwin" watch 2>/dev/null &
    watcher=$!
    (for i in $(seq 200); do mkdir -p "$work/c/home/ann/churn/$i"; done) &
    # Once it holds SIGINT for itself: before that the signal would end it as any process.
    # The shell's child blocks SIGINT for a moment too, before it runs env: tolmwin's own.
    until [ "$(readlink "/proc/$watcher/exe")" = "$(readlink -f "$tolmwin")" ] &&
        (( 0x$(awk '/^SigBlk/ { print $2 }' "/proc/$watcher/status") & 2 )); do :; done
    sleep "$delay"
    stop_watcher INT
    wait
    tail -c 2 "$list" | od -An -c | grep -q '\\r  *\\n' || fail "the list does not end in CR LF"
    left=$(ls "$work/win" | grep -vxE 'tolmwin\.(dat|scanned|watch|ini|idx|drives)' || true)
    [ -z "$left" ] || fail "left beside the list after SIGINT at $delay s: $left"
    rm -rf "$work/c/home/ann/churn"
done

start_watcher --watch-limit 10
grep -q "^tolmwin: watching 10 folders, [0-9]* more could not be watched (past the budget of 10 watches" \
    "$work/said" || fail "a small budget said: $(cat "$work/said")"
stop_watcher TERM
echo "watch: ok"
