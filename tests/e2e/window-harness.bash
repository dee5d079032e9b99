# Shared by the end-to-end tests that drive the real window under Xvfb; sourced, not a test.
# e2e_begin NAME makes $work (removed at exit) and points the program at it: drive C is $work/c,
# the files' folder $work/win, and the opener records each request in $work/opened.
# e2e_session SCRIPT SHOT runs SCRIPT in an X server, with $work, $tolmwin, $shot and the
# helpers await and main_window (which starts tolmwin as $pid and sets $window), find_files MASK
# (a find from the main window; sets $results) and close_results_and_exit.

source "$(dirname "${BASH_SOURCE[0]}")/test-desktop.bash"

e2e_begin() {
  work=$(mktemp -d "/tmp/tolm-e2e-$1.XXXXXX")
  trap 'rm -rf "$work"' EXIT
  mkdir -p "$work/win"
  cat > "$work/opener" <<OPENER
#!/bin/sh
printf '%s|%s\n' "\$1" "\$2" >> "$work/opened"
OPENER
  chmod +x "$work/opener"
  export TOLMWIN_WINDIR=$work/win
  export TOLMWIN_DRIVES="C=$work/c"
  export TOLMWIN_OPENER=$work/opener
  unset WAYLAND_DISPLAY QT_QPA_PLATFORM
}

fail() {
  echo "FAIL: $*" >&2
  [ -f "$work/stderr" ] && sed 's/^/tolmwin: /' "$work/stderr" >&2
  exit 1
}

# Runs a command in an X server of its own (with-display); the first argument may be
# -s WIDTHxHEIGHTxDEPTH.
e2e_display="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/with-display"

# Runs the session script (its arguments: work dir, tolmwin, screenshot path) in a new X server.
e2e_run() {
  local script=$1 shot=$2
  {
    echo 'set -euo pipefail; work=$1; tolmwin=$2; shot=$3'
    declare -f await main_window find_files close_results_and_exit
    cat "$script"
  } > "$work/session.sh"
  "$e2e_display" -s 800x600x24 bash "$work/session.sh" "$work" "$tolmwin" "$shot" \
    || fail "the session failed"
}

# e2e_run, and the session must have left its screenshot.
e2e_session() {
  local shot=$2
  e2e_run "$@"
  [ -s "$shot" ] || fail "no screenshot"
  echo "screenshot: $shot"
}

# Waits for a condition, up to half a minute: the machine may be running other tests too.
await() {
  for _ in $(seq 300); do eval "$1" && return 0; sleep 0.1; done
  echo "timed out waiting for: $1" >&2
  return 1
}

# Starts the window and gives it the keyboard (there is no window manager to do it).
main_window() {
  "$tolmwin" 2> "$work/stderr" &
  pid=$!
  window=$(xdotool search --sync --onlyvisible --name '^Tolm for Windows 95  v1\.2$' | head -1)
  xdotool windowfocus --sync "$window"
}

# "Fi&nd Files" by its mnemonic, the mask, and Enter presses Start; the results window gets the
# keyboard.
find_files() {
  xdotool key alt+n
  sleep 0.5 # a mnemonic clicks its button a moment later
  xdotool type --delay 20 "$1"
  xdotool key Return
  results=$(xdotool search --sync --onlyvisible --name '^Tolm for Windows 95 FileFind$' | head -1)
  xdotool windowfocus --sync "$results"
}

# Esc closes the results window and gives the main window back; Esc there presses Exit, which
# ends the program.
close_results_and_exit() {
  xdotool key Escape
  sleep 0.5
  xdotool windowfocus --sync "$window"
  sleep 0.5
  xdotool key Escape
  await '! kill -0 $pid 2>/dev/null'
  wait $pid
}
