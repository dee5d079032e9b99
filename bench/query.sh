#!/usr/bin/env bash
# `tolmwin query` of a text that nine tenths of a ten-million-line list hold, against one
# `grep -F -i` that prints the same lines: wall time and peak memory, best of three, turn about.
# The list is the block of a real tree of ten thousand folders (under /tmp, removed afterwards),
# as a scan writes it, appended a thousand times, so that every matching folder exists and is checked as a user's
# would be. Checks that both print the same number of lines. Not run by ./test.
#   bench/query.sh [work directory] [lines]
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/lib.sh
need_tools /usr/bin/time:time
lines=${2:-10000000}
bench/build-targets tolmwin
tolmwin=$PWD/build-bench/tolmwin
fresh_work "${1:-/tmp/tolm-bench-query}"
out=$work

# 100 top folders of 99 subfolders each; the names of nine in ten hold "on". Their list is what
# a scan writes (folders in the order the system lists them), appended until it has the lines.
LC_ALL=C awk -v root="$work/c" 'BEGIN {
    split("Documents Photon Projection London Downloads Monday Common Tonal Bonus Plain", w, " ")
    for (a = 0; a < 100; a++) {
        top = w[a % 10 + 1] a
        print root "/" top
        for (b = 1; b < 100; b++) print root "/" top "/" w[(a + b) % 10 + 1] "_" b
    }
}' | xargs -d '\n' mkdir -p
"$tolmwin" scanall
mv "$work/win/tolmwin.dat" "$work/block"
for ((i = 0; i * 10002 < lines; i++)); do cat "$work/block"; done >"$work/win/tolmwin.dat"
list=$work/win/tolmwin.dat
printf 'Lines: %s (%s MB)\n' "$(grep -c $'\r' "$list")" "$(($(stat -c %s "$list") / 1000000))"

cat "$list" >/dev/null # into the page cache
printf 'tolmwin query on: %s lines; grep -F -i on: %s lines\n' \
    "$("$tolmwin" query on | wc -l)" "$(grep -F -i on "$list" | wc -l)"
# Both write into a file: grep stops at the first match when its output is /dev/null.
into_file() { timed sh -c 'exec "$0" "$@" >"$OUT"' "$@"; }
export OUT=$work/printed
q=() g=()
for _ in 1 2 3; do
    q+=("$(into_file "$tolmwin" query on)")
    g+=("$(into_file grep -F -i on "$list")")
done
read -r qt qm qc < <(printf '%s\n' "${q[@]}" | best)
read -r gt gm gc < <(printf '%s\n' "${g[@]}" | best)
printf '%-22s %8s %12s %8s\n' "" "wall (s)" "peak (MiB)" "CPU (s)"
printf '%-22s %8s %12s %8s\n' "tolmwin query on" "$qt" "$((qm / 1024))" "$qc"
printf '%-22s %8s %12s %8s\n' "grep -F -i on" "$gt" "$((gm / 1024))" "$gc"
awk -v a="$qt" -v b="$gt" 'BEGIN { printf "ratio of wall times: %.2f\n", a / b }'
