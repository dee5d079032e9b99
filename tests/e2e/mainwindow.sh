#!/usr/bin/env bash
# The main window end to end under Xvfb: the real tolmwin on a fixture drive scans it from the
# window, then opens a folder by a typed name through the opener; a screenshot of the window is
# left in the build directory for a person to look at.
set -euo pipefail
tolmwin=$1
build=$2
source "$(dirname "$0")/window-harness.bash"
e2e_begin mainwindow

# Without a display the window says so and ends; the scan words are named as the way out.
if out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM TOLMWIN_WINDIR="$work/win" \
  "$tolmwin" 2>&1); then
  fail "started without a display"
fi
echo "$out" | grep -q 'needs a graphical display' || fail "no clear message: $out"
echo "$out" | grep -q 'scanall' || fail "the scan words are not named: $out"
# A display that is named but not there gets the same message, not Qt's abort: a screen that
# this test's own X server does not have, so that no other server can be the one reached.
status=0
out=$("$e2e_display" env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM TOLMWIN_WINDIR="$work/win" \
  bash -c 'echo "display: $DISPLAY.1"; DISPLAY=$DISPLAY.1 exec "$1"' _ "$tolmwin" 2>&1) || status=$?
nowhere=$(sed -n 's/^display: //p' <<<"$out")
[ "$status" -eq 1 ] || fail "an unreachable display ended with $status: $out"
grep -qF "needs a graphical display, and the display \"$nowhere\" cannot be reached" <<<"$out" \
  || fail "no clear message for an unreachable display: $out"
status=0
out=$(env -u DISPLAY QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY=tolm-nowhere XDG_RUNTIME_DIR="$work" \
  TOLMWIN_WINDIR="$work/win" "$tolmwin" 2>&1) || status=$?
[ "$status" -eq 1 ] || fail "an unreachable Wayland display ended with $status: $out"
echo "$out" | grep -q 'the Wayland display "tolm-nowhere" cannot be reached' \
  || fail "no clear message for an unreachable Wayland display: $out"

mkdir -p "$work/c/Projects/Tolm Docs" "$work/c/Music/Jazz"

# Runs inside the X server: start the window, drive it with keys, look at the results.
cat > "$work/body.sh" <<'SESSION'
main_window
await '[ -f "$work/win/tolmwin.ini" ]'
sleep 0.5 # let the window take the keyboard in

# "Scan Drive &C Only" by its mnemonic, then Enter presses Start.
xdotool key alt+c
sleep 0.5 # a mnemonic clicks its button a moment later
xdotool key Return
await '[ -f "$work/win/tolmwin.dat" ]'
# The completion returns the window to Open Folder with the focus in the text field.
sleep 1

xdotool type --delay 20 'tolm doc'
xdotool key Return
await '[ -f "$work/opened" ]'
import -window "$window" "$shot"

# Esc presses Exit, which ends the program.
xdotool key Escape
await '! kill -0 $pid 2>/dev/null'
wait $pid
SESSION

e2e_session "$work/body.sh" "$build/mainwindow.png"

list=$(tr -d '\r' < "$work/win/tolmwin.dat" | LC_ALL=C sort)
expected='C:\
C:\Music
C:\Music\Jazz
C:\Projects
C:\Projects\Tolm Docs'
[ "$list" = "$expected" ] || fail "the scan wrote: $list"
[ "$(cat "$work/opened")" = "folder|$work/c/Projects/Tolm Docs" ] \
  || fail "the opener was asked: $(cat "$work/opened")"
