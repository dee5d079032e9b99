#!/usr/bin/env bash
# Command-line scans that overlap or are interrupted, in real processes: a second scan while
# one holds the temporary list writes nothing and exits 75; SIGINT, SIGTERM and SIGHUP end a
# scan cleanly (temporary list removed, the list as it was) with 128 + the signal's number,
# where a scan killed by the signal itself would leave its temporary list. A scan is caught in
# the middle by stopping it (SIGSTOP) once its temporary list exists, on a drive big enough to
# take a while.
set -euo pipefail
tolmwin=$1
work=$(mktemp -d /tmp/tolm-e2e-interrupted.XXXXXX)
scan=""
cleanup() {
    [ -n "$scan" ] && { kill -KILL "$scan" 2>/dev/null; kill -CONT "$scan" 2>/dev/null; wait "$scan"; }
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

unset DISPLAY WAYLAND_DISPLAY
export QT_QPA_PLATFORM=no-such-platform
mkdir -p "$work"/c/Apps "$work"/d "$work"/win
seq -f "$work/d/f%g/g" 1 10000 | xargs mkdir -p
export TOLMWIN_WINDIR=$work/win TOLMWIN_DRIVES="C=$work/c,D=$work/d"
list=$work/win/tolmwin.dat
temp=$work/win/tolmwin.tmp
printf 'C:\\\r\nC:\\old\r\n' > "$list"

# Starts a scan and stops it in the middle of its walk; sets scan to its process id. Signals
# keep their default actions, as in a terminal, not the ignored SIGINT of a background job.
start_and_stop() {
    env --default-signal=INT,TERM,HUP "$tolmwin" scanall 2>"$work/stderr" </dev/null &
    scan=$!
    # Polled without starting a process, so that the stop comes within microseconds.
    until [ -e "$temp" ]; do
        state=Z
        read -r _ _ state _ < "/proc/$scan/stat" 2>/dev/null || true
        [ "$state" != Z ] || fail "the scan ended before its temporary list existed"
    done
    kill -STOP "$scan"
    # The file exists a moment before its lock is taken: let the scan run on until it holds it.
    for _ in $(seq 1000); do
        [ -e "$temp" ] || fail "the scan finished before it could be stopped (make drive D bigger)"
        grep -q "OFDLCK .*:$(stat -c %i "$temp") " /proc/locks && return 0
        kill -CONT "$scan"
        kill -STOP "$scan"
    done
    fail "the scan never held its temporary list"
}

# A second scan while the first holds the temporary list: one message, status 75, nothing
# written; the first then installs its whole list.
start_and_stop
status=0
err=$("$tolmwin" scanall 2>&1) || status=$?
[ "$status" = 75 ] || fail "the second scan exited with $status: $err"
[ "$(echo "$err" | wc -l)" = 1 ] && echo "$err" | grep -q 'Another scan is writing' \
    || fail "the second scan said: $err"
kill -CONT "$scan"
status=0
wait "$scan" || status=$?
scan=""
[ "$status" = 0 ] || fail "the first scan exited with $status"
[ "$(tr -d '\r' < "$list" | grep -c '^D:\\f[0-9]*$')" = 10000 ] || fail "the list is not the first scan's"
[ "$(tr -d '\r' < "$list" | grep -c '^D:\\$')" = 1 ] || fail "the D block is not there exactly once"
[ ! -e "$temp" ] || fail "a temporary list remained"

for sig in INT TERM HUP; do
    before=$(md5sum < "$list")
    start_and_stop
    kill -"$sig" "$scan"
    kill -CONT "$scan"
    status=0
    wait "$scan" || status=$?
    scan=""
    [ "$status" = $((128 + $(kill -l "$sig"))) ] || fail "SIG$sig: exited with $status"
    [ ! -e "$temp" ] || fail "SIG$sig: the temporary list remained"
    [ "$(md5sum < "$list")" = "$before" ] || fail "SIG$sig: the list changed"
    [ ! -s "$work/stderr" ] || fail "SIG$sig: the scan said: $(cat "$work/stderr")"
done
echo "interrupted: all passed"
