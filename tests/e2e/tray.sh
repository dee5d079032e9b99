#!/usr/bin/env bash
# The start in the tray under a real notification area: Xvfb with trayer as the tray host. The
# icon must appear, its tool tip must follow a scan started from its menu, and the menu's exit
# must end the program. The tray backend's trace (TOLMWIN_TRAY_TRACE) shows the tool tips.
set -euo pipefail
tolmwin=$1

if [ -z "${TOLM_TRAY_E2E_DISPLAY:-}" ]; then
    for tool in trayer xdotool xwininfo; do
        command -v "$tool" >/dev/null || { echo "missing $tool (scripts/setup installs it)" >&2; exit 1; }
    done
    exec env TOLM_TRAY_E2E_DISPLAY=1 "$(dirname "$0")/with-display" -s 1024x768x24 bash "$0" "$@"
fi

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    echo "--- tolmwin stderr" >&2
    uniq -c "$work/stderr" >&2 || true
    xwininfo -root -tree >&2 || true
    exit 1
}

# Polls a condition for up to 20 s; the test waits for events, it does not time them.
wait_until() {
    local what=$1
    shift
    for _ in $(seq 200); do
        if "$@"; then return 0; fi
        sleep 0.1
    done
    fail "timed out waiting for $what"
}

# Drive C holds enough folders that its walk outlasts the hand-over of its tool tip by far.
mkdir -p "$work/win" "$work/c/alpha/beta"
mkdir -p "$work"/c/gamma/f{1..40}/g{1..50}
export TOLMWIN_WINDIR=$work/win TOLMWIN_DRIVES="C=$work/c" TOLMWIN_OPENER=/bin/true
export TOLMWIN_TRAY_TRACE=1 QT_QPA_PLATFORM=xcb
# Without a session bus Qt embeds the icon in the X tray that trayer provides.
unset DBUS_SESSION_BUS_ADDRESS
# The menu also holds Restart and Shutdown: no stray key may reach the real system bus.
export DBUS_SYSTEM_BUS_ADDRESS=unix:path=/nonexistent

trayer --edge top --align right --widthtype pixel --width 200 --height 32 >/dev/null 2>&1 &
pids+=($!)
panel_id() { xdotool search --name '^panel$' 2>/dev/null | head -1; }
has_panel() { [ -n "$(panel_id)" ]; }
wait_until "the tray host" has_panel
panel=$(panel_id)

"$tolmwin" tray 2>"$work/stderr" &
tolm=$!
pids+=($tolm)

# The icon: a window of the program's class embedded somewhere below trayer's panel.
icon_line() { xwininfo -tree -id "$panel" 2>/dev/null | grep -i '"tolmwin"' | head -1; }
has_icon() { [ -n "$(icon_line)" ]; }
wait_until "the icon in the tray" has_icon
read -r size abs < <(icon_line | awk '{ print $(NF-1), $NF }')
w=${size%%x*}; rest=${size#*x}; h=${rest%%+*}
abs=${abs#+}; x=${abs%%+*}; y=${abs#*+}
cx=$((x + w / 2)); cy=$((y + h / 2))

main_hidden() { ! xdotool search --onlyvisible --name '^Tolm for Windows 95  v1.2$' >/dev/null 2>&1; }
wait_until "the main window to go" main_hidden
grep -q 'tray add "Tolm for Windows 95"' "$work/stderr" || fail "no icon added with its tool tip"

# The pop-up menu: a tall window of the program without a title of its own.
menu_open() {
    local id height
    for id in $(xdotool search --onlyvisible --class tolmwin 2>/dev/null); do
        [ "$(xdotool getwindowname "$id")" = Tolm ] || continue # named after the application
        height=$(xwininfo -id "$id" | awk '/Height:/ { print $2 }')
        [ "${height:-0}" -gt 100 ] && return 0
    done
    return 1
}
# A right click that comes right after a menu has closed can go unseen: click again until the
# menu opens, then choose the item by its accelerator key.
menu_item() {
    for _ in $(seq 10); do
        xdotool mousemove "$cx" "$cy" click 3
        for _ in $(seq 20); do
            if menu_open; then
                xdotool key "$1"
                return 0
            fi
            sleep 0.1
        done
    done
    fail "the tray menu does not open"
}

menu_item s # "&Scan Disks NOW !"
# Each drive from C to Z is named in turn, then the idle tip comes back after the last one.
scanned() { grep -q 'tray modify "Tolm Scanning Drive C."' "$work/stderr"; }
wait_until "drive C in the tool tip" scanned
idle_again() {
    local last
    last=$(grep -n 'tray modify "Tolm Scanning Drive' "$work/stderr" | tail -1 | cut -d: -f1)
    tail -n +"$last" "$work/stderr" | grep -q 'tray modify "Tolm for Windows 95"'
}
wait_until "the tool tip after the scan" idle_again
named=$(sed -n 's/^tray modify "Tolm Scanning Drive \([A-Z]\)\."$/\1/p' "$work/stderr" | tr -d '\n')
[ "$named" = CDEFGHIJKLMNOPQRSTUVWXYZ ] || fail "the tool tip named the drives $named"
wait_until "the new directory list" test -s "$work/win/tolmwin.dat"
grep -q 'alpha' "$work/win/tolmwin.dat" || fail "the scan did not list drive C"
kill -0 "$tolm" || fail "the program ended during the scan"

# The exit ends the program whatever the main window shows, "&Tray instead of exit" included.
menu_item o # "&Open Tolm for Win95"
main_shown() { xdotool search --onlyvisible --name '^Tolm for Windows 95  v1.2$' >/dev/null 2>&1; }
wait_until "the main window" main_shown
menu_item x # "E&xit Tolm for Win95"
ended() { ! kill -0 "$tolm" 2>/dev/null; }
wait_until "the program to end" ended
rc=0
wait "$tolm" || rc=$?
[ "$rc" -eq 0 ] || fail "exit code $rc"
echo "tray: icon, tool tips during a scan and exit from the menu all seen"
