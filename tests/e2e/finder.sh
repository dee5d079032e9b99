#!/usr/bin/env bash
# The file finder end to end under Xvfb: the real tolmwin scans a fixture drive from the command
# line, finds a file by mask from the window, and Enter on the result asks the opener to show it
# selected in its folder; a screenshot of the results window is left in the build directory.
set -euo pipefail
tolmwin=$1
build=$2
source "$(dirname "$0")/window-harness.bash"
e2e_begin finder

mkdir -p "$work/c/WINDOWS/SYSTEM" "$work/c/My Files"
touch "$work/c/AUTOEXEC.BAT" "$work/c/My Files/Read Me.txt" "$work/c/WINDOWS/WIN.INI"

"$tolmwin" scanall 2> "$work/stderr" || fail "the scan failed"

# Runs inside the X server: start the window, drive it with keys, look at the results.
cat > "$work/body.sh" <<'SESSION'
main_window
sleep 0.5 # let the window take the keyboard in

find_files '*me.TXT'
sleep 1 # the find is done long before; its last step gives the list the focus
import -window "$results" "$work/found.png"

# Enter acts on the current entry: the folder opens with the file selected.
xdotool key Home Return
await '[ -f "$work/opened" ]'
import -window "$results" "$shot"
close_results_and_exit
SESSION

e2e_session "$work/body.sh" "$build/finder.png"

# The list draws what it got before any key touched it: the first row holds dark text.
darkest=$(convert "$work/found.png" -crop 300x12+8+10 -colorspace Gray -format '%[fx:minima]' info:)
awk -v d="$darkest" 'BEGIN { exit !(d < 0.5) }' || fail "the found entry is not drawn (darkest $darkest)"

[ "$(cat "$work/opened")" = "select|$work/c/My Files/Read Me.txt" ] \
  || fail "the opener was asked: $(cat "$work/opened")"
