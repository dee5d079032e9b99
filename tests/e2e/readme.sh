#!/usr/bin/env bash
# Every picture that the README shows is a PNG in the repository, and the script that makes them is
# there to rerun.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
mapfile -t pictures < <(grep -oE '!\[[^]]*\]\([^)]+\)' "$root/README.md" | sed -E 's/.*\(([^)]+)\)/\1/')
[ ${#pictures[@]} -ge 2 ] || fail "the README shows ${#pictures[@]} pictures"
for picture in "${pictures[@]}"; do
  file=$root/$picture
  [ -f "$file" ] || fail "the README shows $picture, which is not there"
  [ "$(od -An -tx1 -N8 "$file" | tr -d ' ')" = 89504e470d0a1a0a ] || fail "$picture is no PNG"
done
grep -qF 'docs/screenshots/main-window.png' "$root/README.md" || fail "no picture of the main window"
grep -qF 'docs/screenshots/results-window.png' "$root/README.md" || fail "no picture of the results"
[ -x "$root/scripts/screenshots" ] || fail "scripts/screenshots is missing"
echo "readme: ok"
