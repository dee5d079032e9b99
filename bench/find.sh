#!/usr/bin/env bash
# The file finder against find(1) on a tree of 200,000 folders and 600,000 files (built under
# /tmp on the first run and reused), and the time until a million results are shown.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build build-release --target bench_find >/dev/null
exec build-release/bench/bench_find "${1:-/tmp/tolm-bench-find}"
