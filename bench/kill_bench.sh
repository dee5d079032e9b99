#!/usr/bin/env bash
# How soon SIGINT ends "tolmwin scanall" on 1, 2 and 15 threads (taskset), with every open of
# a folder slowed by 2 ms (strace fault injection) and the signal sent 2 s into the scan,
# beside GNU find walking the same tree under the same slowing, which the signal ends at once.
# Prints the seconds from the signal to the end of each, their ratio, and the exit status
# (130 for tolmwin, with no temporary list left). Needs strace. Not run by ./test.
#   bench/kill_bench.sh [path of tolmwin]      (default: build-bench/tolmwin, built here)
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/lib.sh
need_tools strace:strace
tolmwin=${1:-build-bench/tolmwin}
[ -n "${1:-}" ] || bench/build-targets tolmwin
work=$(mktemp -d /tmp/tolm-kill-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/win"
(mkdir -p "$work/c" && cd "$work/c" && seq -f "f%g/g/h" 1 20000 | xargs mkdir -p)
export TOLMWIN_WINDIR=$work/win TOLMWIN_DRIVES="C=$work/c"
slowed=(strace -f -qq -o /dev/null --seccomp-bpf -e trace=openat -e inject=openat:delay_exit=2000)

# Starts the command under the slowing, sends SIGINT to it after 2 s, and prints the seconds
# until it has ended and its exit status.
interrupt_after_two_seconds() {
    env --default-signal=INT "${slowed[@]}" "$@" >/dev/null 2>&1 &
    local tracer=$! pid=""
    for _ in $(seq 100); do pid=$(pgrep -P "$tracer" | head -1) && [ -n "$pid" ] && break; sleep 0.01; done
    sleep 2
    local start end status=0
    start=$(date +%s.%N)
    kill -INT "$pid"
    while kill -0 "$pid" 2>/dev/null; do sleep 0.002; done
    end=$(date +%s.%N)
    wait "$tracer" || status=$?
    echo "$(echo "$end - $start" | bc) $status"
}

printf '%-10s %12s %12s %8s %s\n' threads tolmwin find ratio status
for cpus in 0 0-1 0-14; do
    threads=$(taskset -c "$cpus" nproc)
    read -r mine status < <(interrupt_after_two_seconds taskset -c "$cpus" "$tolmwin" scanall)
    read -r theirs _ < <(interrupt_after_two_seconds taskset -c "$cpus" find "$work/c" -xdev -type d)
    left=""
    [ -e "$work/win/tolmwin.tmp" ] && left=" (temporary list left)"
    printf '%-10s %11.3fs %11.3fs %8.1f %s%s\n' "$threads" "$mine" "$theirs" \
        "$(echo "$mine / $theirs" | bc -l)" "$status" "$left"
done
