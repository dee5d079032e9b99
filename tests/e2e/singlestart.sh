#!/usr/bin/env bash
# One Tolm per session, end to end: real starts of tolmwin on one private session bus under
# Xvfb, with trayer as the notification area and tolm_xwatch listening on the root window for
# requests for the focus. A second plain start hands over to the running window and ends with 0,
# and the running window asks for the focus with the time of the second start's startup id; a
# second tray start ends with 0 and changes nothing; a plain start brings the window out of the
# tray; the scan word still runs on its own.
set -euo pipefail
tolmwin=$1
build=$2
source "$(dirname "$0")/window-harness.bash"
e2e_begin singlestart
mkdir -p "$work/c/Music"
printf 'C:\\\r\nC:\\Music\r\n' >"$work/win/tolmwin.dat"
export E2E_XWATCH=$build/tolm_xwatch
[ -x "$E2E_XWATCH" ] || fail "missing $E2E_XWATCH"

cat >"$work/body.sh" <<'SESSION'
exec dbus-run-session -- bash -c '
  set -euo pipefail
  work=$1 tolmwin=$2 shot=$3 watch=$4
  '"$(declare -f await)"'
  windows() { xdotool search --onlyvisible --name "^Tolm for Windows 95  v1\.2$" 2>/dev/null | wc -l; }
  "$watch" >"$work/watch" &
  await "grep -q ready \"$work/watch\""
  trayer --edge top --align right --widthtype pixel --width 160 --heighttype pixel --height 32 \
    --SetDockType true >/dev/null 2>&1 &
  await "xwininfo -root -tree | grep -q \"\\\"panel\\\"\""
  sleep 0.5

  # The first start goes to the tray; a second tray start ends at once and shows nothing.
  QT_QPA_PLATFORM=xcb "$tolmwin" tray 2>"$work/stderr" &
  first=$!
  await "gdbus introspect --session --dest org.tolm.Tolm --object-path /org/tolm/Tolm >/dev/null 2>&1"
  await "[ -f \"$work/win/tolmwin.ini\" ] && [ \"\$(windows)\" = 0 ]"
  QT_QPA_PLATFORM=xcb "$tolmwin" tray 2>>"$work/stderr"
  echo "second tray start: $?" >>"$work/log"
  sleep 1
  echo "windows after the second tray start: $(windows)" >>"$work/log"

  # A plain start brings the window out of the tray, asking for the focus with its time.
  DESKTOP_STARTUP_ID=launcher-1-host-xterm_TIME4242 QT_QPA_PLATFORM=xcb "$tolmwin" 2>>"$work/stderr"
  echo "second plain start: $?" >>"$work/log"
  await "[ \"\$(windows)\" = 1 ]"
  await "grep -q \" 4242$\" \"$work/watch\"" || true
  window=$(xdotool search --onlyvisible --name "^Tolm for Windows 95  v1\.2$" | head -1)
  import -window "$window" "$shot"
  # Shown already: another start only brings it forward.
  DESKTOP_STARTUP_ID=launcher-2-host-xterm_TIME4343 QT_QPA_PLATFORM=xcb "$tolmwin" 2>>"$work/stderr"
  echo "third plain start: $?" >>"$work/log"
  await "grep -q \" 4343$\" \"$work/watch\"" || true
  sleep 0.5
  echo "windows after the third start: $(windows)" >>"$work/log"

  # The scan word is not a window start: it scans, on its own, while the window runs.
  "$tolmwin" scanall 2>>"$work/stderr"
  echo "scan: $?" >>"$work/log"
  kill -0 $first && echo "first still running" >>"$work/log"
  kill $first
  wait $first || true
' _ "$work" "$tolmwin" "$shot" "$E2E_XWATCH"
SESSION

e2e_session "$work/body.sh" "$build/singlestart.png"
log=$(cat "$work/log")
sed 's/^/  /' "$work/log"
for line in 'second tray start: 0' 'windows after the second tray start: 0' \
  'second plain start: 0' 'third plain start: 0' 'windows after the third start: 1' 'scan: 0' \
  'first still running'; do
  grep -qxF "$line" <<<"$log" || fail "expected \"$line\""
done
window=$(awk '/ 4242$/ { print $2; exit }' "$work/watch")
[ -n "$window" ] || fail "the window did not ask for the focus with the second start's time: $(cat "$work/watch")"
grep -q "^active $window 4343$" "$work/watch" || fail "the third start's time did not reach the window"
tr -d '\r' <"$work/win/tolmwin.dat" | grep -qx 'C:\\Music' || fail "the scan did not write the list"
echo "singlestart: ok"
