#!/usr/bin/env bash
# The start of the terminal words against an empty C program, turn about, without a shell in
# between (bench_startup): `tolmwin query x` and `tolmwin cd x` on a one-line list, and
# `tolmwin --version`. Prints the medians of many runs in milliseconds and each ratio to the
# empty program. Not run by ./test.
#   bench/startup.sh [runs]
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-300}
bench/build-targets tolmwin bench_startup
tolmwin=$PWD/build-bench/tolmwin
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/win" "$work/c/x"
printf 'C:\\\r\nC:\\x\r\n' >"$work/win/tolmwin.dat"
export TOLMWIN_WINDIR=$work/win TOLMWIN_DRIVES="C=$work/c"
unset DISPLAY WAYLAND_DISPLAY
printf 'int main(void) { return 0; }\n' | cc -O2 -x c -o "$work/empty" -

printf '%-34s %10s %12s %7s\n' command "ms" "empty C (ms)" ratio
for words in "query x" "cd x" "--version"; do
    # shellcheck disable=SC2086 # the words are split on purpose
    mapfile -t medians < <(build-bench/bench/bench_startup "$runs" "$work/empty" ';' "$tolmwin" $words)
    awk -v w="tolmwin $words" -v e="${medians[0]}" -v t="${medians[1]}" \
        'BEGIN { printf "%-34s %10.2f %12.2f %7.2f\n", w, t / 1000, e / 1000, t / e }'
done
# The settings file that cd rewrites, each time: what one atomic rewrite costs.
"$tolmwin" cd x >/dev/null
strace -c -f -o "$work/strace" "$tolmwin" cd x >/dev/null 2>&1 || true
printf 'system calls of one tolmwin cd: %s\n' "$(awk '/total/ { print $4 }' "$work/strace")"
