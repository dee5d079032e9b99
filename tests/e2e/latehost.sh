#!/usr/bin/env bash
# A StatusNotifierItem host that comes after the program, on X11 (Xvfb without any tray) and on
# Wayland (a headless weston, and a headless sway): tolmwin tray starts on a private session bus
# with no tray host, so its window stays with the note; then the watcher and host
# (tolm_sni_host) start, in the late runs with the host registering 1.5 s after its watcher, as
# a panel's does. The host must get the icon: the item registers (after the host did), its title
# is Tolm, the exported menu is the program's, "Disable Autoscan" is clicked and checked, and
# the exit entry ends the program.
set -euo pipefail
tolmwin=$(realpath "$1")
build=$(realpath "$2")
source "$(dirname "$0")/window-harness.bash"
source "$(dirname "$0")/sway-harness.bash"
e2e_begin latehost
host=$build/tolm_sni_host
[ -x "$host" ] || fail "missing $host"

# Runs on a private bus, in a display the caller set up: the program, then the host.
cat >"$work/late.sh" <<'LATE'
set -euo pipefail
work=$1 tolmwin=$2 host=$3 platform=$4
shift 4 # the rest: the host's arguments
"$tolmwin" tray 2>"$work/stderr-$platform" &
pid=$!
for _ in $(seq 100); do
  grep -q 'no notification area' "$work/stderr-$platform" 2>/dev/null && break
  sleep 0.1
done
sleep 1 # well settled without a host
"$host" "$@" >"$work/host-$platform.out" 2>"$work/host-$platform.err" &
hostpid=$!
status=0
wait $hostpid || status=$?
echo "host: $status" >>"$work/host-$platform.out"
for _ in $(seq 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
if kill -0 $pid 2>/dev/null; then
  echo "tolmwin: still running" >>"$work/host-$platform.out"
  kill $pid
fi
wait $pid || true
LATE

for run in xcb xcb-late; do
  args=()
  [ $run = xcb-late ] && args=(--host-after-ms 1500)
  QT_QPA_PLATFORM=xcb dbus-run-session -- "$e2e_display" -s 640x480x24 \
    bash "$work/late.sh" "$work" "$tolmwin" "$host" $run "${args[@]}" || fail "the $run session failed"
done

export XDG_RUNTIME_DIR=$work/xdg
mkdir -m 700 "$XDG_RUNTIME_DIR"
socket=tolm-late-$$
weston --backend=headless-backend.so --use-pixman --socket="$socket" --width=800 --height=600 \
  --idle-time=0 >"$work/weston.log" 2>&1 &
weston=$!
sway= sway_dir=
trap 'kill $weston $sway 2>/dev/null || true; rm -rf "$work" $sway_dir' EXIT
await '[ -S "$XDG_RUNTIME_DIR/$socket" ]' || fail "weston did not start: $(cat "$work/weston.log")"
(unset DISPLAY; WAYLAND_DISPLAY=$socket QT_QPA_PLATFORM=wayland dbus-run-session -- \
  bash "$work/late.sh" "$work" "$tolmwin" "$host" wayland) || fail "the Wayland session failed"
kill $weston

sway_start || fail "no sway"
(unset DISPLAY; QT_QPA_PLATFORM=wayland dbus-run-session -- \
  bash "$work/late.sh" "$work" "$tolmwin" "$host" sway-late --host-after-ms 1500) ||
  fail "the sway session failed"

for platform in xcb xcb-late wayland sway-late; do
  out=$(cat "$work/host-$platform.out")
  sed "s/^/  $platform: /" "$work/host-$platform.out"
  [ -s "$work/host-$platform.err" ] && sed "s/^/host ($platform): /" "$work/host-$platform.err" >&2
  grep -qx 'title: Tolm' <<<"$out" || fail "$platform: no item came, or its title is not Tolm"
  grep -qx '  _Open Tolm for Win95|standard|enabled||-1' <<<"$out" ||
    fail "$platform: the exported menu is not the program's"
  grep -qx '  Disable Autoscan|standard|enabled|checkmark|1' <<<"$(sed -n '/^menu after/,$p' <<<"$out")" ||
    fail "$platform: the check mark of Disable Autoscan is not in step"
  grep -qx 'ContextMenu: answered' <<<"$out" || fail "$platform: ContextMenu was not answered"
  grep -qx 'host: 0' <<<"$out" || fail "$platform: the host failed"
  ! grep -q 'tolmwin: still running' <<<"$out" || fail "$platform: the exit entry did not end it"
  if [[ $platform = *-late ]]; then
    ! grep -q '^item before the host' <<<"$out" || fail "$platform: the item came before the host"
    grep -qx 'host registered' <<<"$(sed '/^title:/,$d' <<<"$out")" ||
      fail "$platform: the item was not told to the late host"
  fi
done
echo "latehost: ok"
