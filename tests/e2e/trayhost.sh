#!/usr/bin/env bash
# The notification-area backend against a real tray host: an X server with trayer, where the
# component tests' tray-host case adds an icon, waits for the host to embed it, and clicks it.
# Arguments: the tolmwin binary (unused here) and the build directory.
set -euo pipefail
build=$2
tests="$build/tests/components_tests"
[ -x "$tests" ] || { echo "missing $tests" >&2; exit 1; }

export TESTS="$tests"
"$(dirname "$0")/with-display" -s 640x480x24 bash -c '
  set -euo pipefail
  trayer --edge top --align right --widthtype pixel --width 160 --heighttype pixel --height 32 \
    --SetDockType true >/dev/null 2>&1 &
  host=$!
  trap "kill $host 2>/dev/null || true" EXIT
  # Qt looks for the host once, as the application starts: let the host take the tray first.
  for _ in $(seq 100); do
    xwininfo -root -tree | grep -q "\"panel\"" && break
    sleep 0.1
  done
  sleep 0.5
  # No session bus here: Qt uses the XEmbed tray, which is what trayer hosts.
  env -u DBUS_SESSION_BUS_ADDRESS QT_QPA_PLATFORM=xcb "$TESTS" \
    --gtest_also_run_disabled_tests --gtest_filter="*ARealTrayHost*"
'
