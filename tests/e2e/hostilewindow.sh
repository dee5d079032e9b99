#!/usr/bin/env bash
# The window with hostile files, end to end under Xvfb: a FIFO at the settings file's name or
# at the list's is an error box (the window's general error handler), not a frozen main thread;
# with a list of one 200 MB line and a 100 MB settings file, showing the window, opening a
# folder and finding a file keep the window's peak memory under 64 MiB.
set -euo pipefail
tolmwin=$1
build=$2
source "$(dirname "$0")/window-harness.bash"
e2e_begin hostilewindow

mkdir -p "$work/c/Apps/needle"
touch "$work/c/Apps/needle/needle.txt"
win=$work/win

# Starts the window under /usr/bin/time, which leaves its peak memory in $work/peak.
cat >"$work/start.sh" <<'START'
start_window() {
  /usr/bin/time -o "$work/peak" -f '%M' "$tolmwin" 2>"$work/stderr" &
  pid=$!
  window=""
}
# Waits for the main window, which a box shown while it opens keeps hidden until answered.
main_window_shown() {
  window=$(xdotool search --sync --onlyvisible --name '^Tolm for Windows 95  v1\.2$' | head -1)
  xdotool windowfocus --sync "$window"
  sleep 0.5
}
# Waits for a box with the title (its screenshot into $2, if given) and presses its OK.
answer_box() {
  local box
  await "xdotool search --onlyvisible --name '^$1\$' >/dev/null" || { echo "no $1 box" >&2; exit 1; }
  box=$(xdotool search --onlyvisible --name "^$1\$" | head -1)
  [ -z "${2:-}" ] || { sleep 0.5; import -window "$box" "$2"; }
  xdotool windowfocus --sync "$box"
  xdotool key Return
  await "! xdotool search --onlyvisible --name '^$1\$' >/dev/null"
}
exit_window() {
  xdotool windowfocus --sync "$window"
  xdotool key Escape
  await '! kill -0 $pid 2>/dev/null'
  wait $pid
}
START

# A FIFO at the settings file's name: the window shows it in an error box when it loads the
# recent folders, and again at Start; then it ends as usual.
printf 'C:\\\r\nC:\\Apps\r\nC:\\Apps\\needle\r\n' >"$win/tolmwin.dat"
mkfifo "$win/tolmwin.ini"
cat "$work/start.sh" - >"$work/body.sh" <<'SESSION'
start_window
answer_box Error
main_window_shown
xdotool type --delay 20 needle
xdotool key Return
answer_box Error "$shot"
exit_window
SESSION
e2e_session "$work/body.sh" "$build/hostilewindow-fifo.png"
[ -p "$win/tolmwin.ini" ] || fail "the FIFO at the settings file's name was replaced"
[ ! -e "$work/opened" ] || fail "a folder was opened: $(cat "$work/opened")"

# A FIFO at the list's name: Start in Open Folder is an error box.
rm "$win/tolmwin.ini" "$win/tolmwin.dat"
mkfifo "$win/tolmwin.dat"
cat "$work/start.sh" - >"$work/body.sh" <<'SESSION'
start_window
main_window_shown
xdotool type --delay 20 needle
xdotool key Return
answer_box Error
exit_window
SESSION
e2e_run "$work/body.sh" "$build/hostilewindow-fifo.png"
[ -p "$win/tolmwin.dat" ] || fail "the FIFO at the list's name was replaced"
[ ! -e "$work/opened" ] || fail "a folder was opened: $(cat "$work/opened")"

# One 200 MB line in the list and a 100 MB settings file, both sparse: the settings file is
# replaced as invalid (an information box), the folder after the long line opens, and a find
# lists the file in it.
rm "$win/tolmwin.dat"
printf 'C:\\\r\nC:\\' >"$win/tolmwin.dat"
truncate -s +200M "$win/tolmwin.dat"
printf '\r\nC:\\Apps\r\nC:\\Apps\\needle\r\n' >>"$win/tolmwin.dat"
printf ';x\r\n[curstring]\r\n\r\n[lastscan]\r\n\r\n[lastsearch]\r\n' >"$win/tolmwin.ini"
truncate -s 100M "$win/tolmwin.ini"
cat "$work/start.sh" - >"$work/body.sh" <<'SESSION'
start_window
answer_box Information
main_window_shown
xdotool type --delay 20 needle
xdotool key Return
await '[ -f "$work/opened" ]'
find_files 'needle.*'
sleep 2
import -window "$results" "$shot"
close_results_and_exit
SESSION
e2e_session "$work/body.sh" "$build/hostilewindow-memory.png"
[ "$(cat "$work/opened")" = "folder|$work/c/Apps/needle" ] || fail "the opener was asked: $(cat "$work/opened")"
[ "$(stat -c %s "$win/tolmwin.ini")" -lt 4096 ] || fail "the 100 MB settings file was kept"
kib=$(tail -1 "$work/peak")
echo "the window with a 200 MB line and a 100 MB settings file: $kib KiB at its peak"
[ "$kib" -lt 65536 ] || fail "the window took $kib KiB"
echo "hostilewindow: all passed"
