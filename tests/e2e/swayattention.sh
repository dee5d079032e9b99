#!/usr/bin/env bash
# Coming forward on Wayland where the compositor keeps the focus: a headless sway, the window
# on a private session bus, another window (weston-flower) given the focus over it, then a
# second start without a launcher's token, and GNOME's "more results" (LaunchSearch, which
# carries only a time). Each must leave the window focused or, as sway does without a token,
# asking for attention (urgent); before, sway showed neither.
set -euo pipefail
tolmwin=$(realpath "$1")
build=$(realpath "$2")
source "$(dirname "$0")/window-harness.bash"
source "$(dirname "$0")/sway-harness.bash"
e2e_begin swayattention
mkdir -p "$work/c/Music"
printf 'C:\\\r\nC:\\Music\r\n' >"$work/win/tolmwin.dat"
sway= sway_dir=
trap 'kill $sway 2>/dev/null || true; rm -rf "$work" $sway_dir' EXIT
sway_start || fail "no sway"
unset DISPLAY
export QT_QPA_PLATFORM=wayland

cat >"$work/state.py" <<'PY'
import json, sys
def walk(node):
    yield node
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        yield from walk(child)
tree = json.load(sys.stdin)
for node in walk(tree):
    if node.get("app_id") == sys.argv[1]:
        print("focused=%s urgent=%s" % (node.get("focused"), node.get("urgent")))
        break
else:
    print("none")
PY

dbus-run-session -- bash -c '
  set -euo pipefail
  work=$1 tolmwin=$2
  '"$(declare -f await)"'
  state() { swaymsg -t get_tree | python3 "$work/state.py" "$1"; }
  "$tolmwin" 2>"$work/stderr" &
  pid=$!
  await "[ \"\$(state tolmwin)\" != none ]"
  cover() {
    weston-flower >/dev/null 2>&1 &
    other=$!
    await "state tolmwin | grep -q focused=False" && await "[ \"\$(state tolmwin)\" = \"focused=False urgent=False\" ]"
  }
  cover
  echo "covered: $(state tolmwin)" >>"$work/log"
  status=0
  "$tolmwin" 2>>"$work/stderr" || status=$?
  echo "second start: $status" >>"$work/log"
  await "state tolmwin | grep -q True" || true
  echo "after the second start: $(state tolmwin)" >>"$work/log"
  kill $other
  wait $other 2>/dev/null || true
  cover
  "$tolmwin" search-provider 2>>"$work/stderr" &
  provider=$!
  await "gdbus introspect --session --dest org.tolm.SearchProvider --object-path / >/dev/null 2>&1"
  gdbus call --session --dest org.tolm.SearchProvider --object-path /org/tolm/SearchProvider \
    --method org.gnome.Shell.SearchProvider2.LaunchSearch "[\"music\"]" 4242 >/dev/null
  await "state tolmwin | grep -q True" || true
  echo "after LaunchSearch: $(state tolmwin)" >>"$work/log"
  kill $other $provider $pid
  wait $pid || true
' _ "$work" "$tolmwin" || fail "the session failed"

sed 's/^/  /' "$work/log"
grep -qx 'covered: focused=False urgent=False' "$work/log" || fail "the other window did not take the focus"
grep -qx 'second start: 0' "$work/log" || fail "the second start did not hand over"
for when in 'after the second start' 'after LaunchSearch'; do
  grep -q "^$when: .*True" "$work/log" || fail "$when the window is neither focused nor urgent"
done
echo "swayattention: ok"
