#!/usr/bin/env bash
# The window on Wayland: a headless weston (pixman renderer, --debug for its screenshooter and
# protocol log), no X server at all, and the launcher entry's command with QT_QPA_PLATFORM=wayland.
# A weston-screenshooter picture must show the main window (its navy banner), and the window's
# app id must name the launcher entry, which gives it its icon there.
set -euo pipefail
tolmwin=$(realpath "$1")
build=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
source "$here/window-harness.bash"
e2e_begin wayland
export XDG_RUNTIME_DIR=$work/xdg
mkdir -m 700 "$XDG_RUNTIME_DIR"
socket=tolm-e2e-$$
unset DISPLAY
cd "$work"

pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

weston --backend=headless-backend.so --use-pixman --debug --socket="$socket" --width=800 \
  --height=600 --idle-time=0 >"$work/weston.log" 2>&1 &
pids+=($!)
await '[ -S "$XDG_RUNTIME_DIR/$socket" ]' || fail "weston did not start: $(cat "$work/weston.log")"
export WAYLAND_DISPLAY=$socket
weston-debug proto >"$work/proto.log" 2>&1 &
pids+=($!)

command=$(sed -n 's/^Exec=//p' "$here/../../packaging/tolmwin.desktop")
PATH="$(dirname "$tolmwin"):$PATH" QT_QPA_PLATFORM=wayland $command 2>"$work/stderr" &
pids+=($!)

# The banner is 465 by 25 pixels of navy behind its caption; nothing else on the screen is navy.
navy=0
for _ in $(seq 100); do
  rm -f wayland-screenshot-*.png
  weston-screenshooter >/dev/null 2>&1 || true
  shot=$(ls wayland-screenshot-*.png 2>/dev/null | head -1)
  if [ -n "$shot" ]; then
    navy=$(convert "$shot" -format %c histogram:info:- | sed -n 's/^ *\([0-9]*\):.*#000080.*/\1/p')
    [ "${navy:-0}" -ge 5000 ] && break
  fi
  sleep 0.2
done
[ "${navy:-0}" -ge 5000 ] || fail "the screenshot shows no main window (navy pixels: ${navy:-0})"
cp "$shot" "$build/wayland.png"
grep -q 'set_app_id("tolmwin")' "$work/proto.log" || fail "the window's app id is not tolmwin"
echo "wayland: ok, screenshot $build/wayland.png"
