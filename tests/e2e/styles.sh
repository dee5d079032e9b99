#!/usr/bin/env bash
# The main window under each style a GNOME or KDE desktop gives a Qt program (Fusion, Adwaita,
# Adwaita-Dark), end to end under Xvfb, with more matches than the screen has room for, so the
# list needs its scroll bar: the list shows, the field keeps its frame and drop-down arrow and
# the mode groups their bevels, a real click where Start is, with the list open, does what
# Start does, and a real click on a row opens that row's folder. The screenshots (styles-STYLE.png: the screen around the window) are left in the
# build directory for a person to look at.
set -euo pipefail
tolmwin=$1
build=$2
source "$(dirname "$0")/window-harness.bash"
e2e_begin styles
lines='C:\\\r\n'
for i in $(seq -w 1 30); do
  mkdir -p "$work/c/music$i"
  lines+="C:\\\\music$i\r\n"
done
printf "$lines" > "$work/win/tolmwin.dat"

cat > "$work/body.sh" <<'SESSION'
# The grey level of one pixel of the screen.
grey() { convert "$1" -format "%[fx:int(255*p{$2,$3}.intensity)]" info:; }
for style in Fusion Adwaita Adwaita-Dark; do
  export QT_STYLE_OVERRIDE=$style
  rm -f "$work/win/tolmwin.ini" "$work/opened"
  main_window
  await '[ -f "$work/win/tolmwin.ini" ]'
  sleep 0.5 # let the window take the keyboard in
  eval "$(xdotool getwindowgeometry --shell "$window")"
  # Under the window, where the list shows.
  below() { import -window root -crop "465x80+$((X + 8))+$((Y + 242))" +repage gray:- | md5sum; }
  empty=$(below)
  import -window root "$work/$style-empty.png"
  xdotool type --delay 20 'music'
  await '[ "$(below)" != "$empty" ]' || { echo "no list under $style" >&2; exit 1; }
  sleep 1 # drawn whole, and long enough for a list that would close itself
  [ "$(below)" != "$empty" ] || { echo "the list closed itself under $style" >&2; exit 1; }
  import -window root -crop "520x480+$((X - 20))+$((Y - 20))" +repage \
    "$(dirname "$shot")/styles-$style.png"
  # The field's left frame line and the drop-down arrow stand out from the field's inside, the
  # bevel's top line from the window's face.
  inside=$(grey "$work/$style-empty.png" $((X + 200)) $((Y + 50)))
  edge=$(grey "$work/$style-empty.png" $((X + 8)) $((Y + 50)))
  [ "$edge" != "$inside" ] || { echo "no frame on the field under $style" >&2; exit 1; }
  arrow=$(convert "$work/$style-empty.png" -crop "16x15+$((X + 455))+$((Y + 43))" \
    -colorspace Gray -format '%[fx:int(255*(maxima-minima))]' info:)
  [ "$arrow" -gt 60 ] || { echo "no drop-down arrow under $style ($arrow)" >&2; exit 1; }
  face=$(grey "$work/$style-empty.png" $((X + 100)) $((Y + 68)))
  bevel=$(grey "$work/$style-empty.png" $((X + 100)) $((Y + 72)))
  [ "$bevel" != "$face" ] || { echo "no bevel under $style" >&2; exit 1; }
  # Start, clicked where it is while the list is open, opens the first match.
  xdotool mousemove $((X + 437)) $((Y + 84)) click 1
  await '[ -s "$work/opened" ]'
  mv "$work/opened" "$work/opened-$style"
  # A real click on a row opens that row's folder: the second one, music03, since the list now
  # goes on from music01, which Start opened.
  xdotool type --delay 20 'music'
  list=
  for _ in $(seq 300); do
    for id in $(xdotool search --onlyvisible --class tolmwin 2>/dev/null); do
      eval "$(xdotool getwindowgeometry --shell "$id" | sed 's/^/L/')"
      [ "$LWIDTH" = 465 ] && [ "$LY" -gt "$Y" ] && list=$id
    done
    [ -n "$list" ] && break
    sleep 0.1
  done
  [ -n "$list" ] || { echo "no list window under $style" >&2; exit 1; }
  sleep 0.5
  eval "$(xdotool getwindowgeometry --shell "$list" | sed 's/^/L/')"
  rows=$([ "$style" = Fusion ] && echo 12 || echo 9) # as many as the screenshot shows
  xdotool mousemove $((LX + 60)) $((LY + LHEIGHT * 3 / (2 * rows))) click 1
  await '[ -s "$work/opened" ]'
  mv "$work/opened" "$work/clicked-$style"
  kill $pid
  wait $pid || true
done
cp "$(dirname "$shot")/styles-Fusion.png" "$shot"
SESSION

e2e_session "$work/body.sh" "$build/styles.png"
for style in Fusion Adwaita Adwaita-Dark; do
  [ "$(cat "$work/opened-$style")" = "folder|$work/c/music01" ] \
    || fail "Start under $style opened: $(cat "$work/opened-$style")"
done
for style in Fusion Adwaita Adwaita-Dark; do
  [ "$(cat "$work/clicked-$style")" = "folder|$work/c/music03" ] \
    || fail "a click on the second row under $style opened: $(cat "$work/clicked-$style")"
done
echo "screenshots: $build/styles-{Fusion,Adwaita,Adwaita-Dark}.png"
