#!/usr/bin/env bash
# The window's scan of a drive with two folders that cannot be read (strace fails each getdents64
# on them with EIO, as a damaged disk would): one error box at the scan's end names them both,
# and the list holds everything else. A screenshot of the box is left in the build directory.
set -euo pipefail
tolmwin=$1
build=$2
source "$(dirname "$0")/window-harness.bash"
command -v strace >/dev/null || { echo "SKIP: strace is not installed (scripts/setup test)"; exit 0; }
e2e_begin unreadablewindow
mkdir -p "$work/c/good/x" "$work/c/bad/y" "$work/c/worse/z"

cat > "$work/body.sh" <<'SESSION'
strace -f -qq -o /dev/null --seccomp-bpf -e trace=getdents64 -P "$work/c/bad" -P "$work/c/worse" \
  -e inject=getdents64:error=EIO "$tolmwin" 2> "$work/stderr" &
tracer=$!
window=$(xdotool search --sync --onlyvisible --name '^Tolm for Windows 95  v1\.2$' | head -1)
xdotool windowfocus --sync "$window"
await '[ -f "$work/win/tolmwin.ini" ]'
sleep 0.5 # let the window take the keyboard in
xdotool key alt+c # "Scan Drive &C Only"
sleep 0.5 # a mnemonic clicks its button a moment later
xdotool key Return
await "xdotool search --onlyvisible --name '^Error\$' >/dev/null"
sleep 1 # a second box would be up by now
xdotool search --onlyvisible --name '^Error$' | wc -l > "$work/boxes"
import -window root "$shot"
box=$(xdotool search --onlyvisible --name '^Error$' | head -1)
xdotool windowfocus --sync "$box"
xdotool key Return
await '[ -f "$work/win/tolmwin.dat" ]'
sleep 0.5
pid=$(pgrep -P "$tracer" | head -1)
kill -TERM "$pid"
await '! kill -0 $pid 2>/dev/null'
kill "$tracer" 2>/dev/null || true # it may still trace what the window started
SESSION
e2e_session "$work/body.sh" "$build/unreadablewindow.png"
[ "$(cat "$work/boxes")" = 1 ] || fail "$(cat "$work/boxes") error boxes"
[ "$(tr -d '\r' < "$work/win/tolmwin.dat" | LC_ALL=C sort | tr '\n' ' ')" = 'C:\ C:\good C:\good\x ' ] \
  || fail "the window's scan wrote: $(cat "$work/win/tolmwin.dat")"
