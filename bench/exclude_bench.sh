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
# At scale (alone with --scale): 10,000 rules on a tree of 200,000 folders (make_tree.py random,
# kept under /tmp like the other) against no rules, "tolmwin scanall" timed in turns (bench/lib.sh) on
# all cores and pinned to one, then in process on one thread. The rules name none of the tree's
# folders: 4,000 names, 2,000 host paths below folders of the tree, 1,000 host paths whose last
# name is a folder's but whose parent is not, 2,000 patterns with a literal start, 990 with a
# literal end and 10 with neither (each of those is tried on every name). Aim: at most 1.05.
#   bench/exclude_bench.sh [--scale] [path of tolmwin]   (default: build-bench/tolmwin, built here)
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/lib.sh
scaleOnly=0
[ "${1:-}" = --scale ] && { scaleOnly=1; shift; }
tolmwin=${1:-}
bench/build-targets bench_exclusions
if [ -z "$tolmwin" ]; then
    bench/build-targets tolmwin
    tolmwin=build-bench/tolmwin
fi
tree=/tmp/tolm-bench-exclude-1m
scaleTree=/tmp/tolm-bench-exclude-200k
out=$(mktemp -d /tmp/tolm-bench-out.XXXXXX)
if [ "${KEEP_TREES:-0}" = 1 ]; then
    trap 'rm -rf "$out"' EXIT
else
    trap 'rm -rf "$out" "$tree" "$scaleTree"' EXIT
fi

# 10,000 rules on 200,000 folders.
scale() {
    if [ ! -e "$scaleTree/.complete" ]; then
        echo "building $scaleTree (random, 200,000 folders) ..." >&2
        rm -rf "$scaleTree"
        python3 bench/make_tree.py random 200000 "$scaleTree"
        touch "$scaleTree/.complete"
    fi
    mkdir -p "$out/scale-plain" "$out/scale-rules"
    : > "$out/scale-plain/tolmwin.exclude"
    python3 - "$scaleTree" > "$out/scale-rules/tolmwin.exclude" <<'PY'
import os, sys
tree = sys.argv[1]
tops = sorted(e.name for e in os.scandir(tree) if e.is_dir())
names = sorted({e.name for top in tops[:50] for e in os.scandir(os.path.join(tree, top)) if e.is_dir()})
rules = [f"Nomatch-Name-{i}" for i in range(4000)]
rules += [f"{tree}/{tops[i % len(tops)]}/Nomatch-Path-{i}" for i in range(2000)]
rules += [f"{tree}/Nomatch-Parent-{i}/{names[i % len(names)]}" for i in range(1000)]
rules += [f"Nomatch-{i}-*" for i in range(2000)]
rules += [f"*.nomatch{i}" for i in range(990)]
rules += [f"*Nomatch{i}*" for i in range(10)]
print("\n".join(rules))
PY
    [ "$(wc -l < "$out/scale-rules/tolmwin.exclude")" = 10000 ] || { echo "not 10,000 rules" >&2; exit 1; }
    for dir in scale-plain scale-rules; do
        env TOLMWIN_WINDIR="$out/$dir" TOLMWIN_DRIVES="C=$scaleTree" "$tolmwin" scanall
    done
    cmp -s "$out/scale-plain/tolmwin.dat" "$out/scale-rules/tolmwin.dat" || { echo "the lists differ" >&2; exit 1; }
    echo "$(wc -l < "$out/scale-plain/tolmwin.dat") folders, 10,000 rules against none (A/B):"
    for pin in "" 0; do
        echo "${pin:+pinned to processor $pin}${pin:-all cores}:"
        turns 15 "$pin" \
            "env TOLMWIN_WINDIR=$out/scale-plain TOLMWIN_DRIVES=C=$scaleTree $tolmwin scanall" \
            env TOLMWIN_WINDIR="$out/scale-rules" TOLMWIN_DRIVES="C=$scaleTree" "$tolmwin" scanall
    done
    build-bench/bench/bench_exclusions "$scaleTree" 11 "$out/scale-rules/tolmwin.exclude"
}
if [ "$scaleOnly" = 1 ]; then
    scale
    exit 0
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
scale
