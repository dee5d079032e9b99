#!/usr/bin/env bash
# One match late in a large list, end to end under Xvfb: the results window must paint the entry
# as soon as it is found, and nothing is current until the user picks it. The screenshot of the
# results window is left in the build directory.
set -euo pipefail
tolmwin=$1
build=$2
source "$(dirname "$0")/window-harness.bash"
e2e_begin finderlarge

# About 110,000 listed folders, gone since the scan, before the one that holds the match.
mkdir -p "$work/c/zzz/late"
touch "$work/c/zzz/late/needle.txt"
awk 'BEGIN { printf "C:\\\r\n"; for (i = 0; i < 110000; i++) printf "C:\\gone\\f%06d\r\n", i;
             printf "C:\\zzz\r\nC:\\zzz\\late\r\n" }' > "$work/win/tolmwin.dat"

cat > "$work/body.sh" <<'SESSION'
# The first row of the results list, inside its frame: one colour while nothing is drawn there.
first_row_colours() {
  import -window "$results" "$shot" 2>/dev/null &&
    convert "$shot" -crop 540x12+12+11 +repage -format %k info:
}
main_window
sleep 0.5 # let the window take the keyboard in
find_files 'needle.*'
await '[ "$(first_row_colours)" -gt 1 ]' || { echo "the match was never painted" >&2; exit 1; }
sleep 1 # the find's last step gives the list the focus
# Enter acts only on a picked entry: nothing yet; Home picks the first.
xdotool key Return
sleep 0.5
[ ! -f "$work/opened" ] || { echo "Enter acted without a pick: $(cat "$work/opened")" >&2; exit 1; }
xdotool key Home Return
await '[ -f "$work/opened" ]'
import -window "$results" "$shot"
close_results_and_exit
SESSION

e2e_session "$work/body.sh" "$build/finderlarge.png"

[ "$(cat "$work/opened")" = "select|$work/c/zzz/late/needle.txt" ] \
  || fail "the opener was asked: $(cat "$work/opened")"
