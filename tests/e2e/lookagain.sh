#!/usr/bin/env bash
# A lookup that finds nothing looks again on a fresh list when the list is older than 10 s and
# the last full scan took under 2 s: tolmwin cd and tolmwin query find a folder made since the
# scan, and say "No Such Thing As" only when the rescan finds nothing either; a slow last scan, or
# a young list, is not rescanned.
set -euo pipefail
tolmwin=$1
work=$(mktemp -d /tmp/tolm-e2e-lookagain.XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

unset DISPLAY WAYLAND_DISPLAY
export QT_QPA_PLATFORM=no-such-platform
mkdir -p "$work"/c/home "$work"/win
export TOLMWIN_WINDIR=$work/win TOLMWIN_DRIVES="C=$work/c" HOME=$work/c/home
list=$work/win/tolmwin.dat
record=$work/win/tolmwin.scanned
"$tolmwin" scanall 2>/dev/null
[ -s "$record" ] || fail "the scan kept no record"
read -r _ took < "$record"
[ "$took" -lt 2000 ] || fail "the scan took $took ms"

# As if the scan had been 20 s ago, taking ms milliseconds.
age() {
    touch -d '20 seconds ago' "$list"
    echo "$(($(date +%s) - 20)) $1" > "$record"
}

mkdir "$work/c/home/made-after-the-scan"
age 400
out=$("$tolmwin" cd made-after-the-scan 2>"$work/err") || fail "cd: $? $(cat "$work/err")"
[ "$out" = "$work/c/home/made-after-the-scan" ] || fail "cd printed $out"
grep -q 'made-after-the-scan' "$list" || fail "the list was not rescanned"

mkdir "$work/c/home/second-one"
age 400
out=$("$tolmwin" query second-one 2>/dev/null) || fail "query did not look again"
[ "$out" = "$work/c/home/second-one" ] || fail "query printed $out"

# Nothing to find even then: one rescan, and the message.
age 400
status=0
"$tolmwin" cd no-such-folder-anywhere 2>"$work/err" || status=$?
[ "$status" = 1 ] || fail "a miss after the rescan exited $status"
grep -q 'No Such Thing As' "$work/err" || fail "a miss said: $(cat "$work/err")"
[ "$(find "$list" -newermt '10 seconds ago')" = "$list" ] || fail "the miss did not rescan"

# A slow last scan, or a list younger than 10 s: no rescan.
mkdir "$work/c/home/unseen-slow"
age 2500
status=0
"$tolmwin" cd unseen-slow 2>/dev/null || status=$?
[ "$status" = 1 ] || fail "a slow scan was run again ($status)"
touch "$list"
echo "$(($(date +%s) - 20)) 400" > "$record"
status=0
"$tolmwin" cd unseen-slow 2>/dev/null || status=$?
[ "$status" = 1 ] || fail "a young list was rescanned ($status)"
echo "lookagain: ok"
