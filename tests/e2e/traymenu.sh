#!/usr/bin/env bash
# The tray on a StatusNotifierItem desktop: tolmwin tray on a private session bus with a
# StatusNotifierWatcher and host (tolm_sni_host). The host reads the menu that the item exports
# over D-Bus, calls the item's ContextMenu as a right click does (it must be answered, not held
# by a menu of the program's own), clicks "Disable Autoscan" and sees its check mark, and ends
# the program through the exit entry.
set -euo pipefail
tolmwin=$1
build=$2
source "$(dirname "$0")/window-harness.bash"
e2e_begin traymenu
host=$build/tolm_sni_host
[ -x "$host" ] || fail "missing $host"

dbus-run-session -- "$e2e_display" -s 640x480x24 bash -c '
  set -euo pipefail
  work=$1 tolmwin=$2 host=$3
  "$host" > "$work/host.out" 2> "$work/host.err" &
  hostpid=$!
  for _ in $(seq 100); do grep -q ready "$work/host.out" && break; sleep 0.1; done
  QT_QPA_PLATFORM=xcb "$tolmwin" tray 2> "$work/stderr" &
  pid=$!
  status=0
  wait $hostpid || status=$?
  echo "host: $status" >> "$work/host.out"
  # The exit entry ends the program; a program still there would have ignored it.
  for _ in $(seq 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
  if kill -0 $pid 2>/dev/null; then echo "tolmwin: still running" >> "$work/host.out"; kill $pid; fi
  wait $pid || true
' _ "$work" "$tolmwin" "$host" || fail "the session failed"

out=$(cat "$work/host.out")
sed 's/^/  /' "$work/host.out"
[ -s "$work/host.err" ] && sed 's/^/host: /' "$work/host.err" >&2

menu() { sed -n "/^$1/,/^[^ ]/p" <<<"$out" | sed -n 's/^  //p'; }
expected='&Open Tolm for Win95|standard|enabled||-1
Disk &Free|standard|enabled||-1
&Scan Disks NOW !|standard|enabled||-1
|separator|enabled||-1
Disable Autoscan|standard|enabled|checkmark|0
|separator|enabled||-1
&Help|standard|enabled||-1
About Tolm for Win95|standard|enabled||-1
|separator|enabled||-1
Restart Computer|standard|enabled||-1
Shutdown Computer|standard|enabled||-1
|separator|enabled||-1
Setup Scan Parameters|standard|enabled||-1
E&xit Tolm for Win95|standard|enabled||-1'
# dbusmenu marks mnemonics with an underscore.
expected=$(sed 's/&\(.\)/_\1/' <<<"$expected")
[ "$(menu 'menu:')" = "$expected" ] ||
  fail "the exported menu differs from the program's: $(diff <(echo "$expected") <(menu 'menu:'))"
grep -qx 'title: Tolm' <<<"$out" || fail "the item's title is not Tolm"
grep -qx 'ContextMenu: answered' <<<"$out" || fail "the host's ContextMenu call was not answered"
grep -qx 'Disable Autoscan|standard|enabled|checkmark|1' <<<"$(menu 'menu after')" ||
  fail "the check mark of Disable Autoscan is not in step"
grep -qx 'clicked: yes' <<<"$out" || fail "the host could not click the entries"
grep -qx 'host: 0' <<<"$out" || fail "the host failed"
! grep -q 'tolmwin: still running' <<<"$out" || fail "the exit entry did not end the program"
echo "traymenu: ok"
