#!/usr/bin/env bash
# The matches of the text field, end to end under Xvfb: the real window on a made-up list of two
# drives; a name is typed, the list waited for under the window, the second match picked with
# Down Down Enter, and the opener's request checked. Screenshots of the open list in the light
# and in a dark style are left in the build directory for a person to look at.
set -euo pipefail
tolmwin=$1
build=$2
source "$(dirname "$0")/window-harness.bash"
e2e_begin matchlist
export TOLMWIN_DRIVES="C=$work/c,D=$work/d"
mkdir -p "$work/c/TEMP/old" "$work/c/TEMPFILES" "$work/d/TEMP"
printf 'C:\\\r\nC:\\TEMP\r\nC:\\TEMP\\old\r\nC:\\TEMPFILES\r\nD:\\\r\nD:\\TEMP\r\n' \
  > "$work/win/tolmwin.dat"

cat > "$work/body.sh" <<'SESSION'
# The strip under the window, where the list shows.
under_field() { import -window root -crop "465x60+$((X + 8))+$((Y + 242))" +repage gray:- | md5sum; }

for style in light dark; do
  [ "$style" = dark ] && export QT_STYLE_OVERRIDE=Adwaita-Dark
  main_window
  await '[ -f "$work/win/tolmwin.ini" ]'
  sleep 0.5 # let the window take the keyboard in
  eval "$(xdotool getwindowgeometry --shell "$window")"
  empty=$(under_field)
  xdotool type --delay 20 'temp'
  await '[ "$(under_field)" != "$empty" ]'
  sleep 0.2 # drawn whole
  xdotool key Down Down
  sleep 0.2
  # The window and the list under it.
  import -window root -crop "481x300+$X+$Y" +repage "${shot%.png}-$style.png"
  xdotool key Return
  await '[ -f "$work/opened" ]'
  mv "$work/opened" "$work/opened-$style"
  # Esc is Exit: the pick's settings are written by then, where a kill could come between the
  # opener's start and their write.
  xdotool key Escape
  await '! kill -0 $pid 2>/dev/null'
  wait $pid || true
done
cp "${shot%.png}-light.png" "$shot"
SESSION

e2e_session "$work/body.sh" "$build/matchlist.png"
for style in light dark; do
  [ "$(cat "$work/opened-$style")" = "folder|$work/d/TEMP" ] \
    || fail "the opener was asked ($style): $(cat "$work/opened-$style")"
done
echo "screenshot: $build/matchlist-dark.png"
# The first match (not the current one) stands out from its background in either style.
for style in light dark; do
  spread=$(convert "$build/matchlist-$style.png" -crop 60x12+12+244 -colorspace Gray \
    -format '%[fx:maxima-minima]' info:)
  awk -v s="$spread" 'BEGIN { exit !(s > 0.6) }' || fail "the first match is faint ($style: $spread)"
done
# Nothing but the pick was stored: D:\TEMP is the cursor, temp the newest recent folder.
ini=$(tr -d '\r' < "$work/win/tolmwin.ini")
[ "$(sed -n 3p <<< "$ini")" = 'D:\TEMP' ] || fail "the cursor is: $(sed -n 3p <<< "$ini")"
[ "$(sed -n 12p <<< "$ini")" = 'temp' ] || fail "the newest recent folder is: $(sed -n 12p <<< "$ini")"
