#!/usr/bin/env bash
# A Tolm that holds the window's name on the session bus but does not answer (stopped with
# SIGSTOP), end to end under Xvfb on a private bus: a second start, plain or in the tray,
# waits for its answer two seconds and ends with 1 and the reason, rather than exiting 0
# silently or hanging; once the first one runs again, a second start hands over. The time each
# start took is printed for a person, not judged.
set -euo pipefail
tolmwin=$1
build=$2
source "$(dirname "$0")/window-harness.bash"
e2e_begin busowner
mkdir -p "$work/c"

cat >"$work/body.sh" <<'SESSION'
exec dbus-run-session -- bash -c '
  set -euo pipefail
  work=$1 tolmwin=$2 shot=$3
  '"$(declare -f await main_window)"'
  main_window
  await "gdbus introspect --session --dest org.tolm.Tolm --object-path /org/tolm/Tolm >/dev/null 2>&1"
  import -window "$window" "$shot"
  kill -STOP $pid
  for word in "" tray; do
    start=$(date +%s%N)
    status=0
    QT_QPA_PLATFORM=xcb "$tolmwin" $word 2>"$work/second-${word:-plain}" || status=$?
    echo "${word:-plain} while stopped: $status in $(( ($(date +%s%N) - start) / 1000000 )) ms" >>"$work/log"
  done
  kill -CONT $pid
  status=0
  QT_QPA_PLATFORM=xcb "$tolmwin" 2>>"$work/stderr" || status=$?
  echo "plain while running: $status" >>"$work/log"
  kill $pid
  wait $pid || true
' _ "$work" "$tolmwin" "$shot"
SESSION

e2e_session "$work/body.sh" "$build/busowner.png"
sed 's/^/  /' "$work/log"
for word in plain tray; do
  line=$(grep "^$word while stopped:" "$work/log") || fail "no $word start was made"
  [[ $line =~ :\ 1\ in\ ([0-9]+)\ ms ]] || fail "the $word start did not end with 1: $line"
  grep -q 'did not answer within 2 s' "$work/second-$word" ||
    fail "the $word start gave no reason: $(cat "$work/second-$word")"
done
grep -qx 'plain while running: 0' "$work/log" || fail "a start did not hand over once it ran again"
echo "busowner: ok"
