#!/usr/bin/env bash
# GNOME Shell's "more results" end to end under Xvfb, on a private session bus: LaunchSearch
# starts the real window through the provider, in the Open Folder mode with the search's text,
# so that Enter opens the first folder for it; a second LaunchSearch reaches the same window.
set -euo pipefail
tolmwin=$1
build=$2
source "$(dirname "$0")/window-harness.bash"
e2e_begin launchsearch

mkdir -p "$work/c/Music/Jazz" "$work/c/Music/Jazz Live"
printf 'C:\\\r\nC:\\Music\r\nC:\\Music\\Jazz\r\nC:\\Music\\Jazz Live\r\n' >"$work/win/tolmwin.dat"

cat >"$work/body.sh" <<'SESSION'
dbus-run-session -- bash -c '
  set -euo pipefail
  work=$1 tolmwin=$2 shot=$3
  '"$(declare -f await)"'
  "$tolmwin" search-provider 2>"$work/stderr" &
  provider=$!
  await "gdbus introspect --session --dest org.tolm.SearchProvider --object-path / >/dev/null 2>&1"
  launch() {
    gdbus call --session --dest org.tolm.SearchProvider --object-path /org/tolm/SearchProvider \
      --method org.gnome.Shell.SearchProvider2.LaunchSearch "$1" 0 >/dev/null
  }
  launch "[\"jazz\", \"live\"]"
  await "xdotool search --onlyvisible --name \"^Tolm for Windows 95\" >/dev/null"
  window=$(xdotool search --onlyvisible --name "^Tolm for Windows 95" | head -1)
  pid=$(gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
    --method org.freedesktop.DBus.GetConnectionUnixProcessID org.tolm.Tolm | sed -E "s/.* ([0-9]+),\)/\1/")
  sleep 0.5 # let the window take the keyboard in
  xdotool windowfocus --sync "$window"
  xdotool key Return
  await "[ -f \"$work/opened\" ]"
  import -window "$window" "$shot"

  launch "[\"jazz\"]"
  sleep 1 # time enough for a second window to show, were one started
  [ "$(xdotool search --onlyvisible --name "^Tolm for Windows 95" | wc -l)" = 1 ] ||
    { echo "a second window came" >&2; exit 1; }
  kill "$pid" "$provider"
' _ "$work" "$tolmwin" "$shot"
SESSION

e2e_session "$work/body.sh" "$build/launchsearch.png"
[ "$(cat "$work/opened")" = "folder|$work/c/Music/Jazz Live" ] ||
  fail "Enter in the launched window opened: $(cat "$work/opened")"
[ "$(tr -d '\r' <"$work/win/tolmwin.ini" | sed -n 12p)" = 'jazz live' ] ||
  fail "the launched window did not look up the search's text"
echo "launchsearch: ok"
