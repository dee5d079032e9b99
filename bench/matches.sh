#!/usr/bin/env bash
# The matches under the text field on a 1,000,000-line list (about 50 MB, written under /tmp and
# removed afterwards) against grep -F -i -c of the same texts. Not run by ./test.
#   bench/matches.sh [work directory] [lines]
set -euo pipefail
cd "$(dirname "$0")/.."
work=${1:-/tmp/tolm-bench-matches}
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON >/dev/null
cmake --build build-release --target bench_matches >/dev/null
trap 'rm -rf "$work"' EXIT
build-release/bench/bench_matches "$work" "${2:-1000000}"
