#!/usr/bin/env bash
# The open-folder lookup, the class and `tolmwin cd`, on a 10,000,000-line list (about 330 MB,
# written under /tmp and removed afterwards) against four grep -F -i -c runs, in three cases. Not
# run by ./test.
#   bench/lookup.sh [work directory] [lines]
set -euo pipefail
cd "$(dirname "$0")/.."
work=${1:-/tmp/tolm-bench-lookup}
bench/build-targets bench_lookup tolmwin
trap 'rm -rf "$work"' EXIT
rm -rf "$work"
build-bench/bench/bench_lookup "$work" "${2:-10000000}" "$PWD/build-bench/tolmwin"
