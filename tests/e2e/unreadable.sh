#!/usr/bin/env bash
# Listings that fail, made to fail by strace's fault injection on getdents64 in the real
# tolmwin: a folder of a damaged disk (EIO) is left out with its subtree, named with its reason
# on standard error, and the rest installed with status 3, on one thread and on several; a
# listing that fails for want of memory stops the scan like an open would (status 1, the old
# list whole, no temporary list).
set -euo pipefail
tolmwin=$1
command -v strace >/dev/null || { echo "SKIP: strace is not installed (scripts/setup test)"; exit 0; }
work=$(mktemp -d /tmp/tolm-e2e-unreadable.XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

unset DISPLAY WAYLAND_DISPLAY
export QT_QPA_PLATFORM=no-such-platform
for a in $(seq 25); do for b in 1 2 3; do mkdir -p "$work/c/a$a/b$b/c1" "$work/c/a$a/b$b/c2"; done; done
mkdir -p "$work"/win
export TOLMWIN_WINDIR=$work/win TOLMWIN_DRIVES="C=$work/c"
list=$work/win/tolmwin.dat
lines() { tr -d '\r' < "$1" | LC_ALL=C sort; }

"$tolmwin" scanall || fail "the scan without faults exited with $?"
full=$(lines "$list")
[ "$(echo "$full" | wc -l)" = 251 ] || fail "the scan without faults: $full"

# The fault lands on whichever folder's listing is a thread's Nth call (strace counts the calls
# of each thread): the folders named, each once, and everything below them must be all that is
# missing.
for cores in 0 0-3; do
    for when in 2 5 9; do
        status=0
        taskset -c "$cores" strace -f -qq -o /dev/null --seccomp-bpf -e trace=getdents64 \
            -e inject=getdents64:error=EIO:when=$when "$tolmwin" scanall 2>"$work/err" || status=$?
        what="cores $cores, call $when"
        [ "$status" = 3 ] || fail "$what: exited with $status: $(cat "$work/err")"
        folders=$(sed -n "s|^$work/c/\(.*\): Input/output error\$|\1|p" "$work/err")
        count=$(echo "$folders" | grep -c .) || fail "$what: no folder named: $(cat "$work/err")"
        [ "$cores" != 0 ] || [ "$count" = 1 ] || fail "$what: one thread, $count folders named"
        [ "$(echo "$folders" | sort -u | wc -l)" = "$count" ] || fail "$what: named twice: $folders"
        grep -q "Cannot read $count folders\?; " "$work/err" || fail "$what: said $(cat "$work/err")"
        expected=$full
        while read -r folder; do
            expected=$(echo "$expected" | cut="C:\\${folder//\//\\}" \
                awk '$0 != ENVIRON["cut"] && index($0, ENVIRON["cut"] "\\") != 1')
        done <<< "$folders"
        [ "$(lines "$list")" = "$expected" ] \
            || fail "$what: $folders left out, list: $(diff <(echo "$expected") <(lines "$list") | head)"
        [ ! -e "$work/win/tolmwin.tmp" ] || fail "$what: a temporary list was left"
    done
done

# Every folder but the root failing (one thread): one report, the first 20 and how many more.
status=0
taskset -c 0 strace -f -qq -o /dev/null --seccomp-bpf -e trace=getdents64 \
    -e inject=getdents64:error=EIO:when=2+ "$tolmwin" scanall 2>"$work/err" || status=$?
[ "$status" = 3 ] || fail "all failing: exited with $status"
[ "$(grep -c 'Input/output error' "$work/err")" = 20 ] && grep -q '^and 5 more$' "$work/err" \
    || fail "all failing: said $(cat "$work/err")"
[ "$(lines "$list")" = 'C:\' ] || fail "all failing: list $(lines "$list")"

# Out of memory in a listing: the scan stops, the old list stays.
"$tolmwin" scanall || fail "the scan without faults exited with $?"
before=$(md5sum < "$list")
for cores in 0 0-3; do
    status=0
    taskset -c "$cores" strace -f -qq -o /dev/null --seccomp-bpf -e trace=getdents64 \
        -e inject=getdents64:error=ENOMEM:when=4 "$tolmwin" scanall 2>"$work/err" || status=$?
    [ "$status" = 1 ] || fail "ENOMEM on cores $cores: exited with $status: $(cat "$work/err")"
    grep -q 'Cannot scan C:\\.*: Cannot allocate memory' "$work/err" || fail "ENOMEM: $(cat "$work/err")"
    [ "$(md5sum < "$list")" = "$before" ] || fail "ENOMEM on cores $cores changed the list"
    [ ! -e "$work/win/tolmwin.tmp" ] || fail "ENOMEM on cores $cores left a temporary list"
done
echo "ok"
