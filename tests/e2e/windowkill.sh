#!/usr/bin/env bash
# A terminating signal ends the window in the middle of its scan at once, its temporary list
# removed, the list as it was and the status 128 plus the signal's number, even with the scan's
# thread stuck for good: the window scans all drives (Scan All Drives), C a plain folder and D a
# FUSE filesystem (bindfs) whose daemon is stopped, and gets SIGTERM once the scan hangs at D's
# root with C's block in its temporary list. Needs root, /dev/fuse and bindfs (scripts/setup
# test installs it); skipped with a message where a mount cannot be made.
set -euo pipefail
tolmwin=$1
source "$(dirname "$0")/window-harness.bash"
skip() { echo "SKIP: $*"; exit 0; }
[ "$(id -u)" = 0 ] || skip "needs root to mount"
command -v bindfs >/dev/null || skip "bindfs is not installed (scripts/setup test)"
[ -c /dev/fuse ] || skip "no /dev/fuse"
e2e_begin windowkill
mkdir -p "$work/c/a/b" "$work/src/x" "$work/fuse"
printf 'C:\\\r\nC:\\old\r\n' > "$work/win/tolmwin.dat"
cp "$work/win/tolmwin.dat" "$work/old"
bindfs -f "$work/src" "$work/fuse" 2>/dev/null &
daemon=$!
trap 'kill -CONT $daemon 2>/dev/null; fusermount3 -u "$work/fuse" 2>/dev/null || umount -l "$work/fuse" 2>/dev/null; wait $daemon 2>/dev/null; rm -rf "$work"' EXIT
await 'mountpoint -q "$work/fuse"' || skip "bindfs could not mount (no FUSE here)"
kill -STOP "$daemon" # from here on, any call that reaches the FUSE filesystem hangs
export TOLMWIN_DRIVES="C=$work/c,D=$work/fuse"

cat > "$work/body.sh" <<'SESSION'
main_window
await '[ -f "$work/win/tolmwin.ini" ]'
sleep 0.5 # let the window take the keyboard in
xdotool key alt+d # "Scan All &Drives"
sleep 0.5 # a mnemonic clicks its button a moment later
xdotool key Return
await '[ -f "$work/win/tolmwin.tmp" ] && cat /proc/$pid/task/*/wchan /proc/$pid/task/*/stack 2>/dev/null | grep -q request_wait_answer'
kill -TERM "$pid"
await '! kill -0 $pid 2>/dev/null'
status=0
wait "$pid" || status=$?
echo "$status" > "$work/status"
SESSION
e2e_run "$work/body.sh" "$work/unused.png"
[ "$(cat "$work/status")" = 143 ] || fail "the window ended with $(cat "$work/status")"
[ ! -e "$work/win/tolmwin.tmp" ] || fail "the window left its temporary list"
cmp -s "$work/win/tolmwin.dat" "$work/old" || fail "the window's killed scan changed the list"
echo ok
