#!/usr/bin/env bash
# The file finder against fdfind and find(1) on a tree of 200,000 folders and 600,000 files
# (built under /tmp, removed afterwards unless KEEP_TREE=1), the time until a million results
# are shown, and the job's system calls per folder and peak memory. Needs fdfind (Debian's
# fd-find), which it installs when missing. Not run by ./test.
#   bench/find.sh [tree root]
set -euo pipefail
cd "$(dirname "$0")/.."
root=${1:-/tmp/tolm-bench-find}
if ! command -v fdfind >/dev/null; then
    sudo=; [ "$(id -u)" -eq 0 ] || sudo=sudo
    $sudo apt-get install -y fd-find >/dev/null
fi
command -v strace >/dev/null || { sudo=; [ "$(id -u)" -eq 0 ] || sudo=sudo; $sudo apt-get install -y strace >/dev/null; }
bench/build-targets bench_find
[ "${KEEP_TREE:-0}" = 1 ] || trap 'rm -rf "$root" "$root-work"' EXIT
bench=build-bench/bench/bench_find
"$bench" "$root"
for threads in 1 2 4 8 12 16; do "$bench" "$root" job '*.txt' $threads 3; done
/usr/bin/time -f "%M" -o "$root-work/peak" "$bench" "$root" job '*.txt' >/dev/null
strace -c -f -o "$root-work/strace" "$bench" "$root" job '*.txt' >"$root-work/job"
folders=$(awk '{print $1}' "$root-work/job")
calls=$(awk '$NF == "total" {print $(NF-2)}' "$root-work/strace")
echo "job for *.txt alone: peak $(cat "$root-work/peak") KiB"
awk -v c="$calls" -v f="$folders" 'BEGIN { printf "system calls per folder: %.2f\n", c / f }'
sed -n '3,10p' "$root-work/strace"
