#!/usr/bin/env bash
# Times the worst open-folder lookup on a million-line list against four grep -F -i -c runs.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build >/dev/null
exec build/bench/bench_lookup "${1:-/tmp/tolm-bench-lookup}"
