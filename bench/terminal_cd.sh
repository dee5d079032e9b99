#!/usr/bin/env bash
# `tolmwin cd` on a list of a million lines (about 60 MB under /tmp, removed afterwards) against
# four `grep -F -i -c` of the same text, the reads of a lookup that goes through its three
# passes and its search for the cursor line. Three texts: one that matches nothing (the whole
# list read), an exact folder name three quarters down (pass 1), and a part of names that every
# hundred-thousandth line holds, with the cursor in the middle (pass 2). Also the start of the
# program: `tolmwin --version` and `tolmwin cd` on a one-line list. Prints the medians of seven
# runs and each ratio. Not run by ./test.
#   bench/terminal_cd.sh [work directory] [lines]
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/lib.sh
lines=${2:-1000000}
bench/build-targets tolmwin
tolmwin=$PWD/build-bench/tolmwin
fresh_work "${1:-/tmp/tolm-bench-cd}"
mkdir -p "$work/tiny"
export TOLMWIN_OPENER=true

# Folder lines like a scan writes them, depth first; the folders that the texts find exist.
LC_ALL=C awk -v n="$lines" 'BEGIN {
    split("Documents src Projects node_modules lib Music Photos build include share", w, " ")
    printf "C:\\\r\n"
    for (i = 1; i < n; i++) {
        a = int(i / 5000); b = int(i / 50) % 100
        line = "C:\\" w[a % 10 + 1] a "\\" w[b % 10 + 1] "_" b "\\" w[i % 10 + 1] i
        if (i == int(n * 3 / 4)) line = "C:\\deep\\exactname"
        else if (i % 100000 == 7) line = "C:\\part\\xpartqx" i
        else if (i == int(n / 2)) middle = line
        printf "%s\r\n", line
    }
    print middle > "/dev/stderr"
}' >"$work/win/tolmwin.dat" 2>"$work/middle"
mkdir -p "$work/c/deep/exactname"
for ((i = 7; i < lines; i += 100000)); do mkdir -p "$work/c/part/xpartqx$i"; done
list=$work/win/tolmwin.dat
printf 'Lines: %s (%s MB)\n' "$(grep -c $'\r' "$list")" "$(($(stat -c %s "$list") / 1000000))"

now() { date +%s%N; }
# The median in milliseconds of seven runs of "$@".
median() {
    local times=() t
    for _ in 1 2 3 4 5 6 7; do
        t=$(now)
        "$@" >/dev/null 2>&1 || true
        times+=($((($(now) - t) / 1000)))
    done
    printf '%s\n' "${times[@]}" | sort -n | sed -n 4p | awk '{ printf "%.1f", $1 / 1000 }'
}
# A settings file whose cursor is the given line (empty: none).
settings() { printf ';\r\n[curstring]\r\n%s\r\n[lastscan]\r\n\r\n[lastsearch]\r\n' "$1" >"$work/win/tolmwin.ini"; }
cd_from() { settings "$1"; "$tolmwin" cd "$2"; }
greps() { for _ in 1 2 3 4; do grep -F -i -c -- "$1" "$list" || true; done; }

cat "$list" >/dev/null # into the page cache
printf '%-44s %10s %14s %7s\n' case "cd (ms)" "4 greps (ms)" ratio
row() {
    local what=$1 cursor=$2 text=$3 a b
    a=$(median cd_from "$cursor" "$text")
    b=$(median greps "$text")
    printf '%-44s %10s %14s %7s\n' "$what" "$a" "$b" "$(awk -v a="$a" -v b="$b" 'BEGIN { printf "%.2f", a / b }')"
}
row "no match (qzxjvq): the whole list" "" qzxjvq
row "an exact name 3/4 down (exactname)" "" exactname
row "part of names, cursor mid-list (partq)" "$(cat "$work/middle")" partq
# Expected result of the last row: the first partq folder after the middle.
settings "$(cat "$work/middle")"
printf 'partq after the middle gives: %s\n' "$("$tolmwin" cd partq)"

printf 'C:\\\r\n' >"$work/tiny/tolmwin.dat"
printf 'start: tolmwin --version %s ms, tolmwin cd on a one-line list %s ms\n' \
    "$(median "$tolmwin" --version)" "$(TOLMWIN_WINDIR=$work/tiny median "$tolmwin" cd c:)"
