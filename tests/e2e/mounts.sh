#!/usr/bin/env bash
# Mount points below a drive are never touched: a FUSE filesystem (bindfs) whose daemon is
# stopped, which hangs any call that reaches it, and a tmpfs sit below the drive. scanall, on one
# thread and on several, gives each its line and ends; strace sees no call naming either; find
# passes over their lines, a line below one included. Needs root, /dev/fuse and bindfs (scripts/
# setup test installs it); skipped with a message where a mount cannot be made.
set -euo pipefail
tolmwin=$1
skip() { echo "SKIP: $*"; exit 0; }
[ "$(id -u)" = 0 ] || skip "needs root to mount"
command -v bindfs >/dev/null || skip "bindfs is not installed (scripts/setup test)"
[ -c /dev/fuse ] || skip "no /dev/fuse"
work=$(mktemp -d /tmp/tolm-e2e-mounts.XXXXXX)
daemon=""
cleanup() {
    [ -n "$daemon" ] && kill -CONT "$daemon" 2>/dev/null
    mountpoint -q "$work/c/b/fusemnt" 2>/dev/null && { fusermount3 -u "$work/c/b/fusemnt" 2>/dev/null || umount -l "$work/c/b/fusemnt"; }
    mountpoint -q "$work/c/tmpmnt" 2>/dev/null && umount -l "$work/c/tmpmnt"
    [ -n "$daemon" ] && wait "$daemon" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

unset DISPLAY WAYLAND_DISPLAY
export QT_QPA_PLATFORM=no-such-platform
mkdir -p "$work"/c/a/x "$work"/c/b/fusemnt "$work"/c/tmpmnt "$work"/src/below/deeper "$work"/win
touch "$work"/c/a/x/file.txt "$work"/src/below/hidden.txt
export TOLMWIN_WINDIR=$work/win TOLMWIN_DRIVES="C=$work/c"
list=$work/win/tolmwin.dat
lines() { tr -d '\r' < "$1" | LC_ALL=C sort; }

mount -t tmpfs tolm-test "$work/c/tmpmnt" 2>/dev/null || skip "cannot mount a tmpfs here"
mkdir -p "$work"/c/tmpmnt/intmpfs
bindfs -f "$work/src" "$work/c/b/fusemnt" 2>/dev/null &
daemon=$!
for _ in $(seq 100); do mountpoint -q "$work/c/b/fusemnt" && break; sleep 0.05; done
mountpoint -q "$work/c/b/fusemnt" || skip "bindfs could not mount (no FUSE here)"
kill -STOP "$daemon" # from here on, any call that reaches the FUSE filesystem hangs

expected='C:\
C:\a
C:\a\x
C:\b
C:\b\fusemnt
C:\tmpmnt'
for cores in 0 "0-$(($(nproc) - 1))"; do
    status=0
    timeout -s KILL 20 taskset -c "$cores" strace -f -qq -o "$work/trace" "$tolmwin" scanall \
        2>"$work/err" || status=$?
    [ "$status" = 0 ] || fail "scanall on cores $cores exited with $status: $(cat "$work/err")"
    [ "$(lines "$list")" = "$expected" ] || fail "cores $cores: $(lines "$list")"
    if grep -E '"([^"]*/)?(fusemnt|tmpmnt)(/[^"]*)?"' "$work/trace" | grep -v '^[0-9]* *getdents64' >"$work/calls"; then
        fail "cores $cores: calls on the mount points: $(head "$work/calls")"
    fi
done

# A drive whose own filesystem is the stalled one: the scan hangs in its first call there, and
# SIGTERM still ends it (status 143), its temporary list removed and the old list whole. So
# does find, searching that drive.
before=$(md5sum < "$list")
TOLMWIN_DRIVES="C=$work/c,D=$work/c/b/fusemnt" "$tolmwin" scanall 2>"$work/err" &
scan=$!
blocked=""
for _ in $(seq 200); do
    # Blocked once the temporary list holds drive C and the scan sleeps in the kernel.
    if [ -e "$work/win/tolmwin.tmp" ] && grep -q '^State:.*[SD]' "/proc/$scan/status" 2>/dev/null \
        && [ "$(cat "/proc/$scan/wchan" 2>/dev/null)" != 0 ]; then blocked=yes; break; fi
    sleep 0.05
done
[ -n "$blocked" ] || fail "the scan of the stalled drive did not block"
sleep 0.2
kill -TERM "$scan"
status=0
for _ in $(seq 200); do kill -0 "$scan" 2>/dev/null || break; sleep 0.05; done
kill -0 "$scan" 2>/dev/null && { kill -KILL "$scan"; fail "SIGTERM did not end the scan stuck on the stalled drive"; }
wait "$scan" || status=$?
[ "$status" = 143 ] || fail "the stuck scan exited with $status: $(cat "$work/err")"
[ ! -e "$work/win/tolmwin.tmp" ] || fail "the stuck scan left its temporary list"
[ "$(md5sum < "$list")" = "$before" ] || fail "the stuck scan changed the list"

printf 'D:\\\r\n' >> "$list"
TOLMWIN_DRIVES="C=$work/c,D=$work/c/b/fusemnt" "$tolmwin" find '*' >/dev/null 2>&1 &
finder=$!
sleep 0.5
kill -TERM "$finder"
for _ in $(seq 200); do kill -0 "$finder" 2>/dev/null || break; sleep 0.05; done
kill -0 "$finder" 2>/dev/null && { kill -KILL "$finder"; fail "SIGTERM did not end find on the stalled drive"; }
status=0
wait "$finder" || status=$?
[ "$status" = 143 ] || fail "find on the stalled drive exited with $status"
"$tolmwin" scanall || fail "the scan without drive D exited with $?"

# find lists the drive's own folders and passes over the mount points, and a line below one.
printf 'C:\\b\\fusemnt\\below\r\n' >> "$list"
status=0
out=$(timeout -s KILL 20 "$tolmwin" find '*' 2>"$work/err") || status=$?
[ "$status" = 0 ] || fail "find exited with $status: $(cat "$work/err")"
echo "$out" | grep -q "^$work/c/a/x/file.txt\$" || fail "find missed the drive's own file: $out"
echo "$out" | grep -qE 'hidden.txt|deeper|intmpfs' && fail "find listed another filesystem: $out"
echo "ok"
