# Shared by the end-to-end tests that run a headless sway; sourced, not a test.
# sway_start starts sway on a headless output with a runtime directory of its own under /tmp
# and sets $sway (its pid), $sway_dir (for the caller to remove), WAYLAND_DISPLAY,
# XDG_RUNTIME_DIR and SWAYSOCK for the clients. sway refuses to run as root, so under root it
# runs as nobody, in a directory that nobody can reach; root's clients still reach its socket.
sway_start() {
  sway_dir=$(mktemp -d /tmp/tolm-sway.XXXXXX)
  local dir=$sway_dir
  printf 'xwayland disable\noutput HEADLESS-1 resolution 1024x768\n' >"$dir/config"
  local as=()
  if [ "$(id -u)" = 0 ]; then
    chown nobody: "$dir"
    as=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
  fi
  XDG_RUNTIME_DIR=$dir HOME=$dir WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 \
    WLR_RENDERER=pixman "${as[@]}" sway -c "$dir/config" >"$dir/sway.log" 2>&1 &
  sway=$!
  local _ socket=
  for _ in $(seq 100); do
    SWAYSOCK=$(ls "$dir"/sway-ipc.*.sock 2>/dev/null | head -1)
    socket=$(ls "$dir" | grep -E '^wayland-[0-9]+$' | head -1)
    [ -n "$SWAYSOCK" ] && [ -n "$socket" ] && break
    sleep 0.1
  done
  [ -n "$SWAYSOCK" ] && [ -n "$socket" ] ||
    { echo "sway did not start: $(cat "$dir/sway.log")" >&2; return 1; }
  export SWAYSOCK XDG_RUNTIME_DIR=$dir WAYLAND_DISPLAY=$socket
}
