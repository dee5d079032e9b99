#!/usr/bin/env bash
# Command-line scans on every core under a limit of address space (ulimit -v), from too little
# to start the walk's threads to enough for the whole walk: each ends with the whole list
# (exit 0), or with an error and its reason (exit 1), the temporary list removed and the list as
# it was; never an abort (134) or a hang. With one malloc arena the limit is met inside the walk
# (out of memory), with the usual ones when the threads start.
set -euo pipefail
tolmwin=$1
work=$(mktemp -d /tmp/tolm-e2e-memorylimit.XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

unset DISPLAY WAYLAND_DISPLAY
export QT_QPA_PLATFORM=no-such-platform
mkdir -p "$work"/c/wide "$work"/win
(cd "$work/c" && seq -f "f%g/g/h" 1 20000 | xargs mkdir -p)
(cd "$work/c/wide" && seq -f "Customer-Project-Archive-Folder-Number-%g" 1 30000 | xargs mkdir)
export TOLMWIN_WINDIR=$work/win TOLMWIN_DRIVES="C=$work/c"
list=$work/win/tolmwin.dat
"$tolmwin" scanall
cp "$list" "$work/whole"
printf 'C:\\\r\nC:\\old\r\n' > "$work/old"

failed=0
whole=0
run() { # arenas, limit in KiB
    cp "$work/old" "$list"
    set +e
    (ulimit -v "$2"; MALLOC_ARENA_MAX=$1 timeout 30 "$tolmwin" scanall 2>"$work/stderr" </dev/null)
    status=$?
    set -e
    case $status in
    0)
        cmp -s "$list" "$work/whole" || fail "limit $2 KiB: exit 0 without the whole list"
        whole=$((whole + 1)) ;;
    1)
        grep -Eq '^tolmwin: error: .*(Cannot allocate memory|Cannot start a thread: .+)' "$work/stderr" \
            || fail "limit $2 KiB: exit 1 without its reason: $(cat "$work/stderr")"
        cmp -s "$list" "$work/old" || fail "limit $2 KiB: the failed scan changed the list"
        failed=$((failed + 1)) ;;
    124) fail "limit $2 KiB (arenas ${1:-default}): the scan hung" ;;
    *) fail "limit $2 KiB (arenas ${1:-default}): exit $status: $(cat "$work/stderr")" ;;
    esac
    [ ! -e "$work/win/tolmwin.tmp" ] || fail "limit $2 KiB: the temporary list was left behind"
    # The list's index, its drive letters and the record of the scan may stand beside it;
    # nothing else may.
    [ "$(ls "$work/win" | grep -vx -e tolmwin.idx -e tolmwin.drives -e tolmwin.scanned)" = tolmwin.dat ] \
        || fail "limit $2 KiB: left in the directory: $(ls "$work/win")"
}
# Low enough for two threads to fail to start, as for fifteen.
for kb in $(seq 10000 10000 260000); do run 1 "$kb"; done
for kb in $(seq 200000 100000 1200000); do run "" "$kb"; done
echo "whole lists: $whole, errors with their reason: $failed"
[ "$whole" -gt 0 ] && [ "$failed" -gt 0 ] || fail "the limits did not reach from failure to success"
