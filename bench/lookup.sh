#!/usr/bin/env bash
# The open-folder lookup on a 10,000,000-line list (about 600 MB, written under /tmp and removed
# afterwards) against four grep -F -i -c runs, in three cases. Not run by ./test.
#   bench/lookup.sh [work directory] [lines]
set -euo pipefail
cd "$(dirname "$0")/.."
work=${1:-/tmp/tolm-bench-lookup}
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build build-release --target bench_lookup >/dev/null
trap 'rm -rf "$work"' EXIT
build-release/bench/bench_lookup "$work" "${2:-10000000}"
