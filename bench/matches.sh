#!/usr/bin/env bash
# The matches under the text field on a 1,000,000-line list (about 50 MB, written under /tmp and
# removed afterwards) against grep -F -i -c of the same texts. Not run by ./test.
#   bench/matches.sh [work directory] [lines]
set -euo pipefail
cd "$(dirname "$0")/.."
work=${1:-/tmp/tolm-bench-matches}
bench/build-targets bench_matches
trap 'rm -rf "$work"' EXIT
build-bench/bench/bench_matches "$work" "${2:-1000000}"
