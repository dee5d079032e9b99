#!/usr/bin/env bash
# Hostile exclusion files, end to end: files of 200 and of 200,000 lines that cannot be read, with
# a byte order mark, a NUL and terminal commands among them. scanall reports every problem with
# its control bytes escaped, 20 and "and N more", and goes on; the window's scan shows them in one
# box that fits the screen (800 x 600 here), whose OK ends it, under Xvfb (screenshots of the
# whole screen). A file past 1 MiB is refused with its name, and the defaults apply.
set -euo pipefail
tolmwin=$1
build=$2
source "$(dirname "$0")/window-harness.bash"
e2e_begin exclusionswindow
mkdir -p "$work/c/src/node_modules/x" "$work/c/docs"

# Writes a file of COUNT lines: a BOM before a good first line, a NUL, a title command and a
# screen clear in bad lines, then bad lines of four bytes, and a good last one.
hostile() {
  python3 - "$1" "$work/win/tolmwin.exclude" <<'PY'
import sys
count, path = int(sys.argv[1]), sys.argv[2]
lines = [b"\xef\xbb\xbfnode_modules", b"bad/\0nul", b"\x1b]0;owned\x07/", b"\x1b[2J\x1b[H/"]
lines += [b"a/b"] * (count - len(lines) - 1) + [b"docs"]
open(path, "wb").write(b"\n".join(lines) + b"\n")
PY
}
listed() { tr -d '\r' < "$work/win/tolmwin.dat" | sort | tr '\n' ' '; }

for count in 200 200000; do
  hostile $count
  "$tolmwin" scanall 2> "$work/stderr" || fail "scanall with $count bad lines exited with $?"
  [ "$(listed)" = 'C:\ C:\src ' ] || fail "$count lines: the good ones did not hold: $(listed)"
  LC_ALL=C grep -q '[[:cntrl:]]' <(tr -d '\n' < "$work/stderr") \
    && fail "$count lines: a control byte reached the terminal: $(od -c "$work/stderr" | head)"
  [ "$(wc -l < "$work/stderr")" -eq 21 ] || fail "$count lines: $(wc -l < "$work/stderr") lines said"
  grep -qF ':2: a control character cannot stand in a folder'"'"'s name or path: bad/\x00nul;' \
    "$work/stderr" || fail "$count lines: the NUL line: $(head -3 "$work/stderr")"
  grep -qF ':4: a control character cannot stand in a folder'"'"'s name or path: \x1b[2J\x1b[H/;' \
    "$work/stderr" || fail "$count lines: the screen clear: $(head -5 "$work/stderr")"
  [ "$(tail -1 "$work/stderr")" = "and $((count - 2 - 20)) more" ] \
    || fail "$count lines: the last line said: $(tail -1 "$work/stderr")"
done

# The window: Scan Drive C Only meets the file; its box fits the screen, OK answers it and the
# scan ends as usual.
for count in 200 200000; do
  hostile $count
  rm -f "$work/win/tolmwin.dat"
  cat > "$work/body.sh" <<'SESSION'
main_window
await '[ -f "$work/win/tolmwin.ini" ]'
sleep 0.5
xdotool key alt+c
sleep 0.5
xdotool key Return
await "xdotool search --onlyvisible --name '^Information\$' >/dev/null"
box=$(xdotool search --onlyvisible --name '^Information$' | head -1)
sleep 1
eval "$(xdotool getwindowgeometry --shell "$box")"
echo "box: ${WIDTH}x$HEIGHT at $X,$Y" > "$work/box"
import -window root "$shot"
xdotool windowfocus --sync "$box"
xdotool key Return
await '[ -f "$work/win/tolmwin.dat" ]'
sleep 1
xdotool windowfocus --sync "$window"
xdotool key Escape
await '! kill -0 $pid 2>/dev/null'
wait $pid
SESSION
  e2e_session "$work/body.sh" "$build/exclusionswindow-$count.png"
  read -r _ size _ at < "$work/box"
  width=${size%x*} height=${size#*x} x=${at%,*} y=${at#*,}
  echo "$count bad lines: the box is $size at $at"
  [ "$height" -le 600 ] && [ $((y + height)) -le 600 ] && [ $((x + width)) -le 800 ] \
    || fail "$count bad lines: the box ($size at $at) leaves the 800 x 600 screen"
  [ "$(listed)" = 'C:\ C:\src ' ] || fail "$count bad lines: the window's scan wrote: $(listed)"
done

# Past 1 MiB: an error names the file, the defaults alone apply, the scan goes on.
{ printf 'docs\n'; head -c 1048576 /dev/zero | tr '\0' '#'; } > "$work/win/tolmwin.exclude"
"$tolmwin" scanall 2> "$work/stderr" || fail "scanall with a long file exited with $?"
[ "$(cat "$work/stderr")" = "tolmwin: error: $work/win/tolmwin.exclude: cannot be read (it is longer than 1 MiB); the default exclusions alone apply" ] \
  || fail "a file past 1 MiB said: $(cat "$work/stderr")"
[ "$(listed)" = 'C:\ C:\docs C:\src C:\src\node_modules C:\src\node_modules\x ' ] \
  || fail "a file past 1 MiB: $(listed)"
echo "exclusionswindow: all passed"
