# Shared by the end-to-end tests that run the terminal words and the search provider on a
# private session bus; sourced, not a test. e2e_bus_begin NAME ARGS... runs the test again
# inside dbus-run-session, makes $work (removed at exit, after the processes in $pids) and points
# the program at it without a display: drive C is $work/c, the files' folder $work/win.
# start_provider starts the search provider and waits until it answers; search TEXT asks it
# for its first results.

source "$(dirname "${BASH_SOURCE[0]}")/test-desktop.bash"

e2e_bus_begin() {
  local name=$1
  shift
  if [ -z "${TOLM_PRIVATE_BUS:-}" ]; then
    TOLM_PRIVATE_BUS=1 exec dbus-run-session -- bash "$0" "$@"
  fi
  work=$(mktemp -d "/tmp/tolm-e2e-$name.XXXXXX")
  pids=()
  trap e2e_bus_cleanup EXIT
  unset DISPLAY WAYLAND_DISPLAY
  export QT_QPA_PLATFORM=no-such-platform
  mkdir -p "$work/c" "$work/win"
  export TOLMWIN_WINDIR=$work/win TOLMWIN_DRIVES="C=$work/c"
}

e2e_bus_cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

search() {
  timeout -s KILL 20 gdbus call --session --dest org.tolm.SearchProvider \
    --object-path /org/tolm/SearchProvider \
    --method org.gnome.Shell.SearchProvider2.GetInitialResultSet "[\"$1\"]"
}

# Its standard error goes to $work/provider.err.
start_provider() {
  "$tolmwin" search-provider --idle-ms 600000 2>"$work/provider.err" &
  pids+=($!)
  for _ in $(seq 100); do
    search probe >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  fail "the search provider did not come up: $(cat "$work/provider.err")"
}
