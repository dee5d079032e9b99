#!/usr/bin/env bash
# Every window end to end under Xvfb, in the light styles (Fusion, Adwaita) and in a dark one
# (Adwaita-Dark): each
# is opened the way a user opens it and photographed; the screenshots are left in the build
# directory (palette-STYLE-WINDOW.png) for a person to look at. The desktop has no notification
# area, so Exit with "Tray instead of exit" keeps the main window, with a note.
set -euo pipefail
tolmwin=$1
build=$2
source "$(dirname "$0")/window-harness.bash"
e2e_begin palettes
mkdir -p "$work/c/WINDOWS" "$work/c/My Files"
touch "$work/c/WINDOWS/WIN.INI" "$work/c/My Files/Read Me.txt"
"$tolmwin" scanall 2> "$work/stderr" || fail "the scan failed"

cat > "$work/body.sh" <<'SESSION'
# Photographs the window whose title is $2 as palette-STYLE-$1.png.
snap() {
  local id
  id=$(xdotool search --sync --onlyvisible --name "$2" | head -1)
  sleep 0.5 # drawn whole
  import -window "$id" "$(dirname "$shot")/palette-$style-$1.png"
}
for style in light adwaita dark; do
  case $style in
    adwaita) export QT_STYLE_OVERRIDE=Adwaita ;;
    dark) export QT_STYLE_OVERRIDE=Adwaita-Dark ;;
  esac
  rm -f "$work/win/tolmwin.ini"
  main_window
  await '[ -f "$work/win/tolmwin.ini" ]'
  sleep 0.5 # let the window take the keyboard in
  snap main '^Tolm for Windows 95  v1\.2$'
  xdotool key alt+h; snap help '^Tolm for Windows 95 - Help$'; xdotool key Escape
  xdotool windowfocus --sync "$window"
  xdotool key alt+b; snap about '^About Tolm for Windows 95$'; xdotool key Return
  xdotool windowfocus --sync "$window"
  xdotool key alt+f; sleep 0.5; xdotool key Return
  snap diskfree '^Tolm - Diskfree$'; xdotool key Escape
  xdotool windowfocus --sync "$window"
  find_files '*.*'
  sleep 1
  xdotool key Down
  snap results '^Tolm for Windows 95 FileFind$'; xdotool key Escape
  xdotool windowfocus --sync "$window"
  sleep 0.5
  # The first Exit to the tray asks for the delay; Ok goes on to the tray, which is not there.
  xdotool key alt+t alt+x
  setup=$(xdotool search --sync --onlyvisible --name '^Tolm - ScanSetup$' | head -1)
  xdotool windowfocus --sync "$setup"
  snap setup '^Tolm - ScanSetup$'
  xdotool key alt+h
  snap setuphelp '^Tolm Win95 - ScanSetup Help$'
  xdotool windowunmap "$(xdotool search --name '^Tolm Win95 - ScanSetup Help$' | head -1)"
  xdotool windowfocus --sync "$setup"
  xdotool type --delay 20 '30'
  xdotool key alt+o
  sleep 1
  xdotool search --onlyvisible --name '^Tolm for Windows 95  v1\.2$' >/dev/null \
    || { echo "the main window went to a tray that is not there" >&2; exit 1; }
  snap notray '^Tolm for Windows 95  v1\.2$'
  kill $pid
  wait $pid || true
done
cp "$(dirname "$shot")/palette-light-main.png" "$shot"
SESSION

e2e_session "$work/body.sh" "$build/palettes.png"
windows=(main help about diskfree results setup setuphelp notray)
for w in "${windows[@]}"; do
  for style in light adwaita dark; do
    [ -s "$build/palette-$style-$w.png" ] || fail "no screenshot of $w in the $style style"
  done
  # The dark style took: the window is mostly dark.
  mean=$(convert "$build/palette-dark-$w.png" -colorspace Gray -format '%[fx:mean]' info:)
  awk -v m="$mean" 'BEGIN { exit !(m < 0.5) }' || fail "$w is not dark in the dark style ($mean)"
done
echo "screenshots: $build/palette-{light,adwaita,dark}-{$(IFS=,; echo "${windows[*]}")}.png"
