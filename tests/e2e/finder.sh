#!/usr/bin/env bash
# The file finder end to end under Xvfb: the real tolmwin scans a fixture drive from the command
# line, finds a file by mask from the window, and Enter on the result asks the opener to show it
# selected in its folder; a screenshot of the results window is left in the build directory.
set -euo pipefail
tolmwin=$1
build=$2
work=$(mktemp -d /tmp/tolm-e2e-finder.XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  [ -f "$work/stderr" ] && sed 's/^/tolmwin: /' "$work/stderr" >&2
  exit 1
}

mkdir -p "$work/c/WINDOWS/SYSTEM" "$work/c/My Files" "$work/win"
touch "$work/c/AUTOEXEC.BAT" "$work/c/My Files/Read Me.txt" "$work/c/WINDOWS/WIN.INI"
cat > "$work/opener" <<OPENER
#!/bin/sh
printf '%s|%s\n' "\$1" "\$2" >> "$work/opened"
OPENER
chmod +x "$work/opener"

export TOLMWIN_WINDIR=$work/win
export TOLMWIN_DRIVES="C=$work/c"
export TOLMWIN_OPENER=$work/opener
unset WAYLAND_DISPLAY QT_QPA_PLATFORM
"$tolmwin" scanall 2> "$work/stderr" || fail "the scan failed"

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
# No window manager here: give the window the keyboard directly, and let it take that in.
xdotool windowfocus --sync "$window"
sleep 0.5

# "Fi&nd Files" by its mnemonic, a mask, and Enter presses Start.
xdotool key alt+n
sleep 0.5 # a mnemonic clicks its button a moment later
xdotool type --delay 20 '*me.TXT'
xdotool key Return
results=$(xdotool search --sync --onlyvisible --name '^Tolm for Windows 95 FileFind$' | head -1)
xdotool windowfocus --sync "$results"
sleep 1 # the find is done long before; its last step gives the list the focus

# Enter acts on the current entry: the folder opens with the file selected.
xdotool key Home Return
await '[ -f "$work/opened" ]'
import -window "$results" "$shot"

# Esc closes the results window and gives the main window back; Esc there presses Exit.
xdotool key Escape
sleep 0.5
xdotool windowfocus --sync "$window"
sleep 0.5
xdotool key Escape
await '! kill -0 $pid 2>/dev/null'
wait $pid
SESSION

xvfb-run -a -s '-screen 0 800x600x24' bash "$work/session.sh" "$work" "$tolmwin" \
  "$build/finder.png" || fail "the session failed"

[ "$(cat "$work/opened")" = "select|$work/c/My Files/Read Me.txt" ] \
  || fail "the opener was asked: $(cat "$work/opened")"
[ -s "$build/finder.png" ] || fail "no screenshot"
echo "screenshot: $build/finder.png"
