#!/usr/bin/env bash
# The cost of tolmwin.exclude: times "tolmwin scanall" on a million folders (100 x 100 x 100,
# built under /tmp and removed afterwards unless KEEP_TREES=1) without rules (an empty file; a
# missing one gives the defaults, whose paths lie outside a drive rooted under /tmp and so cost
# the same) and with the four default paths moved below the drive's root plus ten name patterns.
# No rule names a folder of the tree, so both write the same list, which is checked: the
# difference is the rules alone, tried on every folder. Turn about, 9 runs each, on all cores and
# on one (the walk on one thread); prints the ratios of the medians and of the best runs.
#   bench/exclude_bench.sh [path of tolmwin]      (default: build-bench/tolmwin, built here)
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/lib.sh
tolmwin=${1:-}
if [ -z "$tolmwin" ]; then
    bench/build-targets tolmwin
    tolmwin=build-bench/tolmwin
fi
tree=/tmp/tolm-bench-exclude-1m
out=$(mktemp -d /tmp/tolm-bench-out.XXXXXX)
if [ "${KEEP_TREES:-0}" = 1 ]; then
    trap 'rm -rf "$out"' EXIT
else
    trap 'rm -rf "$out" "$tree"' EXIT
fi
if [ ! -e "$tree/.complete" ]; then
    echo "building $tree (100 x 100 x 100) ..." >&2
    rm -rf "$tree"
    for i in $(seq 0 99); do
        mkdir -p "$tree/folder-$i" && (cd "$tree/folder-$i" && mkdir -p sub-{0..99}/leaf-{0..99})
    done
    touch "$tree/.complete"
fi

mkdir -p "$out/plain" "$out/rules"
: > "$out/plain/tolmwin.exclude"
printf '%s\n' "$tree/tmp" "$tree/var/tmp" "$tree/var/cache" "$tree/var/spool" node_modules \
    __pycache__ build target dist CVS .git '*.bak' '*~' 'cache*' > "$out/rules/tolmwin.exclude"
scan() { env TOLMWIN_WINDIR="$out/$1" TOLMWIN_DRIVES="C=$tree" "$tolmwin" scanall; }
export -f scan
export tolmwin out tree
scan plain
scan rules
cmp -s "$out/plain/tolmwin.dat" "$out/rules/tolmwin.dat" || { echo "the lists differ" >&2; exit 1; }
folders=$(wc -l < "$out/plain/tolmwin.dat")

median() { sort -n | awk '{ t[NR] = $1 } END { print t[int((NR + 1) / 2)] }'; }
for cpus in all one; do
    pin=()
    [ "$cpus" = one ] && pin=(taskset -c 0)
    rm -f "$out"/*.runs
    for run in 1 2 3 4 5 6 7 8 9; do
        timed "${pin[@]}" bash -c 'scan plain' >> "$out/plain.runs"
        timed "${pin[@]}" bash -c 'scan rules' >> "$out/rules.runs"
    done
    read -r plainBest _ < <(best < "$out/plain.runs")
    read -r rulesBest _ < <(best < "$out/rules.runs")
    plainMedian=$(median < "$out/plain.runs")
    rulesMedian=$(median < "$out/rules.runs")
    label=$([ "$cpus" = one ] && echo "1 core" || echo "$(nproc) cores")
    awk -v l="$label" -v f="$folders" -v pm="$plainMedian" -v rm="$rulesMedian" -v pb="$plainBest" \
        -v rb="$rulesBest" 'BEGIN { printf "%d folders, %s: without rules %.2f s, with 4 paths and 10 names %.2f s (median %.3f of without, best %.3f; aim at most 1.03)\n", f, l, pm, rm, rm / pm, rb / pb }'
done
