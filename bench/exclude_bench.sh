#!/usr/bin/env bash
# The cost of tolmwin.exclude: times "tolmwin scanall" on a million folders (100 x 100 x 100,
# built under /tmp and removed afterwards unless KEEP_TREES=1) without rules (an empty file; a
# missing one gives the defaults, whose paths lie outside a drive rooted under /tmp and so cost
# the same) and with the four default paths moved below the drive's root plus ten name patterns,
# side by side with "find -xdev -type d" without and with the same rules as -prune. No rule names
# a folder of the tree, so the lists stay the same, which is checked: the difference is the rules
# alone, tried on every folder. Turn about, 9 runs each, on all cores and on one (the walk on one
# thread); prints the ratios of the median and best wall times and of the median CPU times. Then
# bench_exclusions times the walk in process, and the decision alone.
#   bench/exclude_bench.sh [path of tolmwin]      (default: build-bench/tolmwin, built here)
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/lib.sh
tolmwin=${1:-}
bench/build-targets bench_exclusions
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
paths=("$tree/tmp" "$tree/var/tmp" "$tree/var/cache" "$tree/var/spool")
names=(node_modules __pycache__ build target dist CVS .git '*.bak' '*~' 'cache*')
printf '%s\n' "${paths[@]}" "${names[@]}" > "$out/rules/tolmwin.exclude"
# find with the same rules: each path and name pruned, hidden folders too, as tolmwin leaves them.
prunes=(-path "$tree/.*")
for p in "${paths[@]}"; do prunes+=(-o -path "$p"); done
for n in "${names[@]}"; do prunes+=(-o -name "$n"); done
printf '%s\0' "${prunes[@]}" > "$out/prunes"
scan() { env TOLMWIN_WINDIR="$out/$1" TOLMWIN_DRIVES="C=$tree" "$tolmwin" scanall; }
findPlain() { find "$tree" -xdev -type d > "$out/find.txt"; }
findRules() {
    local prunes
    mapfile -d '' prunes < "$out/prunes"
    find "$tree" -xdev \( "${prunes[@]}" \) -prune -o -type d -print > "$out/find.txt"
}
export -f scan findPlain findRules
export tolmwin out tree
scan plain
scan rules
cmp -s "$out/plain/tolmwin.dat" "$out/rules/tolmwin.dat" || { echo "the lists differ" >&2; exit 1; }
folders=$(wc -l < "$out/plain/tolmwin.dat")
findRules
[ "$(wc -l < "$out/find.txt")" = "$folders" ] || { echo "find lists other folders" >&2; exit 1; }

# The median of column N of timed's lines.
median() { awk -v n="$1" '{ print $n }' | sort -n | awk '{ t[NR] = $1 } END { print t[int((NR + 1) / 2)] }'; }
for cpus in all one; do
    pin=()
    [ "$cpus" = one ] && pin=(taskset -c 0)
    rm -f "$out"/*.runs
    for run in 1 2 3 4 5 6 7 8 9; do
        timed "${pin[@]}" bash -c 'scan plain' >> "$out/plain.runs"
        timed "${pin[@]}" bash -c 'scan rules' >> "$out/rules.runs"
        timed "${pin[@]}" bash -c findPlain >> "$out/findplain.runs"
        timed "${pin[@]}" bash -c findRules >> "$out/findrules.runs"
    done
    findPlainMedian=$(median 1 < "$out/findplain.runs")
    findRulesMedian=$(median 1 < "$out/findrules.runs")
    read -r plainBest _ < <(best < "$out/plain.runs")
    read -r rulesBest _ < <(best < "$out/rules.runs")
    plainMedian=$(median 1 < "$out/plain.runs")
    rulesMedian=$(median 1 < "$out/rules.runs")
    plainCpu=$(median 3 < "$out/plain.runs")
    rulesCpu=$(median 3 < "$out/rules.runs")
    label=$([ "$cpus" = one ] && echo "1 core" || echo "$(nproc) cores")
    awk -v l="$label" -v f="$folders" -v pm="$plainMedian" -v rm="$rulesMedian" -v pb="$plainBest" \
        -v rb="$rulesBest" -v pc="$plainCpu" -v rc="$rulesCpu" -v fp="$findPlainMedian" \
        -v fr="$findRulesMedian" 'BEGIN { printf "%d folders, %s: tolmwin without rules %.2f s, with 4 paths and 10 names %.2f s: median %.3f of without, best %.3f, CPU time %.3f (aim at most 1.03); find without %.2f s, with them as -prune %.2f s (%.3f of without); tolmwin with the rules %.2f of find with them\n", f, l, pm, rm, rm / pm, rb / pb, rc / pc, fp, fr, fr / fp, rm / fr }'
done
build-bench/bench/bench_exclusions "$tree" 9
