#!/usr/bin/env bash
# Every X server of the tests and scripts comes from with-display, where Xvfb picks a free display
# itself: an xvfb-run, or a display number that a script chooses, races with a run beside it.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
found=$(grep -rnE 'xvfb-run|Xvfb[[:space:]]+:[0-9]|DISPLAY=["]?:[0-9]' "$root/tests" "$root/scripts" \
  --exclude=with-display --exclude=displays.sh || true)
[ -z "$found" ] || { echo "FAIL: an X server or display outside with-display:" >&2; echo "$found" >&2; exit 1; }
echo "displays: ok"
