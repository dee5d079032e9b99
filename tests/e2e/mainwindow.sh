#!/usr/bin/env bash
# The main window end to end under Xvfb: the real tolmwin on a fixture drive scans it from the
# window, then opens a folder by a typed name through the opener; a screenshot of the window is
# left in the build directory for a person to look at.
set -euo pipefail
tolmwin=$1
build=$2
work=$(mktemp -d /tmp/tolm-e2e-mainwindow.XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  [ -f "$work/stderr" ] && sed 's/^/tolmwin: /' "$work/stderr" >&2
  exit 1
}

# Without a display the window says so and ends; the scan words are named as the way out.
if out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM TOLMWIN_WINDIR="$work/win" \
  "$tolmwin" 2>&1); then
  fail "started without a display"
fi
echo "$out" | grep -q 'needs a graphical display' || fail "no clear message: $out"
echo "$out" | grep -q 'scanall' || fail "the scan words are not named: $out"

mkdir -p "$work/c/Projects/Tolm Docs" "$work/c/Music/Jazz" "$work/win"
cat > "$work/opener" <<OPENER
#!/bin/sh
printf '%s|%s\n' "\$1" "\$2" >> "$work/opened"
OPENER
chmod +x "$work/opener"

# Runs inside the X server: start the window, drive it with keys, look at the results.
cat > "$work/session.sh" <<'SESSION'
set -euo pipefail
work=$1
tolmwin=$2
shot=$3
# Waits up to ten seconds for a condition.
await() {
  for _ in $(seq 100); do eval "$1" && return 0; sleep 0.1; done
  echo "timed out waiting for: $1" >&2
  return 1
}
"$tolmwin" 2> "$work/stderr" &
pid=$!
window=$(xdotool search --sync --onlyvisible --name '^Tolm for Windows 95  v1\.2$' | head -1)
await '[ -f "$work/win/tolmwin.ini" ]'
# No window manager here: give the window the keyboard directly, and let it take that in.
xdotool windowfocus --sync "$window"
sleep 0.5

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

export TOLMWIN_WINDIR=$work/win
export TOLMWIN_DRIVES="C=$work/c"
export TOLMWIN_OPENER=$work/opener
unset WAYLAND_DISPLAY QT_QPA_PLATFORM
xvfb-run -a -s '-screen 0 800x600x24' bash "$work/session.sh" "$work" "$tolmwin" \
  "$build/mainwindow.png" || fail "the session failed"

list=$(tr -d '\r' < "$work/win/tolmwin.dat" | LC_ALL=C sort)
expected='C:\
C:\Music
C:\Music\Jazz
C:\Projects
C:\Projects\Tolm Docs'
[ "$list" = "$expected" ] || fail "the scan wrote: $list"
[ "$(cat "$work/opened")" = "folder|$work/c/Projects/Tolm Docs" ] \
  || fail "the opener was asked: $(cat "$work/opened")"
[ -s "$build/mainwindow.png" ] || fail "no screenshot"
echo "screenshot: $build/mainwindow.png"
