#!/usr/bin/env bash
# Folders left out of the scan, end to end: tolmwin.exclude and --exclude in the real program's
# scans, the report of a line that cannot be read, and the file's editor in the real scan setup
# dialog under Xvfb (Ok writes the typed lines whole, Cancel nothing).
set -euo pipefail
tolmwin=$1
build=$2
source "$(dirname "$0")/window-harness.bash"
e2e_begin exclusions
for folder in node_modules/pkg src/node_modules src/app/node_modules/lib src/app/main backup/keep \
    .config/app .cache/x docs; do
  mkdir -p "$work/c/$folder"
done
listed() { tr -d '\r' < "$work/win/tolmwin.dat" | sort | tr '\n' ' '; }

# The file missing: the defaults, which leave nothing out below a drive rooted under /tmp.
"$tolmwin" scanall 2> "$work/stderr" || fail "scanall exited with $?"
[ ! -s "$work/stderr" ] || fail "a scan with the defaults said something"
[ "$(listed)" = 'C:\ C:\backup C:\backup\keep C:\docs C:\node_modules C:\node_modules\pkg C:\src C:\src\app C:\src\app\main C:\src\app\node_modules C:\src\app\node_modules\lib C:\src\node_modules ' ] \
  || fail "defaults: $(listed)"

# A file of the user's: names, a host path, a ! line, and a line that cannot be read.
printf '# mine\nnode_modules\n%s\n!keep\n!.config\nsrc/app\n' "$work/c/backup" > "$work/win/tolmwin.exclude"
"$tolmwin" scanall 2> "$work/stderr" || fail "scanall with the file exited with $?"
[ "$(listed)" = 'C:\ C:\.config C:\.config\app C:\docs C:\src C:\src\app C:\src\app\main ' ] \
  || fail "with the file: $(listed)"
grep -qF "$work/win/tolmwin.exclude:6: a folder name cannot hold a slash" "$work/stderr" \
  || fail "the malformed line was not reported: $(cat "$work/stderr")"
[ "$(wc -l < "$work/stderr")" -eq 1 ] || fail "reported more than once: $(cat "$work/stderr")"

# The README's example block, copied into the file as it stands: no line of it is a problem, and
# each does what its note says.
readme=$(dirname "$0")/../../README.md
awk '/^## Folders left out of the scan/ { section = 1 } section && /^```/ { if (inside) exit; inside = 1; next } inside' \
  "$readme" > "$work/win/tolmwin.exclude"
grep -q '^node_modules$' "$work/win/tolmwin.exclude" || fail "no example block: $(cat "$work/win/tolmwin.exclude")"
mkdir -p "$work/c/site.bak/x" "$work/c/docs/node_modules"
"$tolmwin" scanall 2> "$work/stderr" || fail "scanall with the README's example exited with $?"
[ ! -s "$work/stderr" ] || fail "the README's example was reported: $(cat "$work/stderr")"
[ "$(listed)" = 'C:\ C:\.config C:\.config\app C:\backup C:\backup\keep C:\docs C:\src C:\src\app C:\src\app\main ' ] \
  || fail "with the README's example: $(listed)"
rm -r "$work/c/site.bak" "$work/c/docs/node_modules"

# A file of one line keeps the defaults, on a drive that holds them (the real /var); a later line
# lets one in again by name, another by path.
printf 'node_modules\n' > "$work/win/tolmwin.exclude"
TOLMWIN_DRIVES=C=/var "$tolmwin" scanall 2> "$work/stderr" || fail "scanall of /var exited with $?"
top=$(tr -d '\r' < "$work/win/tolmwin.dat" | grep -E '^C:\\[^\\]+$' | tr '\n' ' ')
for left in tmp cache spool; do
  case " $top" in *" C:\\$left "*) fail "C:\\$left was scanned with a file of one line: $top" ;; esac
done
case " $top" in *' C:\lib '*) ;; *) fail "C:\\lib is missing: $top" ;; esac
printf 'node_modules\n!tmp\n!/var/cache\n' > "$work/win/tolmwin.exclude"
TOLMWIN_DRIVES=C=/var "$tolmwin" scanall 2> "$work/stderr" || fail "scanall of /var exited with $?"
top=$(tr -d '\r' < "$work/win/tolmwin.dat" | grep -E '^C:\\[^\\]+$' | tr '\n' ' ')
case " $top" in *' C:\tmp '*' C:\cache '*|*' C:\cache '*' C:\tmp '*) ;; *) fail "!tmp and !/var/cache let in: $top" ;; esac
case " $top" in *' C:\spool '*) fail "C:\\spool was let in: $top" ;; esac
printf '# mine\nnode_modules\n%s\n!keep\n!.config\n' "$work/c/backup" > "$work/win/tolmwin.exclude"
"$tolmwin" scanall 2> "$work/stderr" || fail "scanall with the file exited with $?"

# --exclude for one run, after the file's lines: it wins over them.
"$tolmwin" scanall --exclude docs --exclude='!node_modules' 2> "$work/stderr" \
  || fail "scanall --exclude exited with $?"
[ "$(listed)" = 'C:\ C:\.config C:\.config\app C:\node_modules C:\node_modules\pkg C:\src C:\src\app C:\src\app\main C:\src\app\node_modules C:\src\app\node_modules\lib C:\src\node_modules ' ] \
  || fail "with --exclude: $(listed)"
"$tolmwin" scanexcept d --exclude src 2> "$work/stderr" || fail "scanexcept --exclude exited with $?"
[ "$(listed)" = 'C:\ C:\.config C:\.config\app C:\docs ' ] || fail "scanexcept --exclude: $(listed)"

# The editor, through the scan setup dialog that the first Exit to the tray opens.
rm "$work/win/tolmwin.exclude"
cat > "$work/body.sh" <<'SESSION'
main_window
await '[ -f "$work/win/tolmwin.ini" ]'
sleep 0.5
xdotool key alt+t alt+x
setup=$(xdotool search --sync --onlyvisible --name '^Tolm - ScanSetup$' | head -1)
xdotool windowfocus --sync "$setup"
sleep 0.5
editor() {
  xdotool key alt+f
  id=$(xdotool search --sync --onlyvisible --name '^Tolm - Excluded Folders$' | head -1)
  xdotool windowfocus --sync "$id"
  sleep 0.5
}
# Cancel writes nothing, though something was typed.
editor
xdotool key ctrl+a
xdotool type --delay 20 'build'
xdotool key alt+c
await '! xdotool search --onlyvisible --name "^Tolm - Excluded Folders$" >/dev/null'
[ ! -e "$work/win/tolmwin.exclude" ] || { echo "Cancel wrote the file" >&2; exit 1; }
# Ok writes what was typed.
xdotool windowfocus --sync "$setup"
editor
import -window "$id" "$shot"
xdotool key ctrl+a
xdotool type --delay 20 'node_modules'
xdotool key Return
xdotool type --delay 20 '!.config'
xdotool key alt+o
await '[ -f "$work/win/tolmwin.exclude" ]'
kill $pid
wait $pid || true
SESSION
e2e_session "$work/body.sh" "$build/exclusions.png"
[ "$(od -c < "$work/win/tolmwin.exclude")" = "$(printf 'node_modules\n!.config\n' | od -c)" ] \
  || fail "the editor wrote: $(cat -A "$work/win/tolmwin.exclude")"
ls "$work/win" | grep -q 'tolmwin.exclude\.' && fail "a temporary file was left: $(ls "$work/win")"
"$tolmwin" scanall 2> "$work/stderr" || fail "scanall after the editor exited with $?"
[ "$(listed)" = 'C:\ C:\.config C:\.config\app C:\backup C:\backup\keep C:\docs C:\src C:\src\app C:\src\app\main ' ] \
  || fail "after the editor: $(listed)"
echo ok
