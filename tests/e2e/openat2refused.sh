#!/usr/bin/env bash
# Command-line scans on every core in a process whose openat2 is refused, as a seccomp filter or
# an older kernel refuses it (an LD_PRELOAD shim answers the call with each errno): the list is
# whole and the very list of a scan on one core, exit 0.
set -euo pipefail
tolmwin=$1
work=$(mktemp -d /tmp/tolm-e2e-openat2.XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cat >"$work/shim.c" <<'C'
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdarg.h>
#include <stdlib.h>
#include <sys/syscall.h>
long syscall(long number, ...)
{
    va_list ap;
    va_start(ap, number);
    long a[6];
    for (int i = 0; i < 6; ++i)
        a[i] = va_arg(ap, long);
    va_end(ap);
    if (number == SYS_openat2) {
        errno = atoi(getenv("REFUSE_WITH"));
        return -1;
    }
    static long (*real)(long, ...);
    if (!real)
        real = (long (*)(long, ...))dlsym(RTLD_NEXT, "syscall");
    return real(number, a[0], a[1], a[2], a[3], a[4], a[5]);
}
C
cc -shared -fPIC -O2 -o "$work/shim.so" "$work/shim.c" -ldl

unset DISPLAY WAYLAND_DISPLAY
export QT_QPA_PLATFORM=no-such-platform
mkdir -p "$work/c" "$work/win"
# Irregular fan-out, and chains deeper than the folders a walking thread keeps open.
(cd "$work/c" && seq -f "a%g/b/c" 1 3000 | xargs mkdir -p && seq -f "w/x%g" 1 5000 | xargs mkdir -p)
(cd "$work/c" && for i in $(seq 1 30); do mkdir -p "deep$i/$(seq -s / 1 40)"; done)
export TOLMWIN_WINDIR=$work/win TOLMWIN_DRIVES="C=$work/c"
taskset -c 0 "$tolmwin" scanall
cp "$work/win/tolmwin.dat" "$work/one"
[ "$(wc -l <"$work/one")" -gt 15000 ] || fail "the fixture is too small: $(wc -l <"$work/one") lines"
[ "$(nproc)" -gt 1 ] || echo "only one core: the walk on several threads is not reached" >&2

for errno in 1 38 22 7 13; do # EPERM ENOSYS EINVAL E2BIG EACCES
    rm -f "$work/win/tolmwin.dat"
    REFUSE_WITH=$errno LD_PRELOAD=$work/shim.so "$tolmwin" scanall \
        || fail "errno $errno: the scan exited $?"
    cmp -s "$work/win/tolmwin.dat" "$work/one" \
        || fail "errno $errno: $(wc -l <"$work/win/tolmwin.dat") lines, not the $(wc -l <"$work/one") of one core"
done
echo "openat2 refused with EPERM, ENOSYS, EINVAL, E2BIG and EACCES: the whole list each time"
