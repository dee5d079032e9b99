#!/usr/bin/env bash
# A mistyped first word under a real X server: a usage error with the nearest word, and no
# window, where it once started one.
set -euo pipefail
tolmwin=$1
work=$(mktemp -d /tmp/tolm-e2e-unknownwords.XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/win"
cat >"$work/session.sh" <<'SESSION'
set -euo pipefail
tolmwin=$1 work=$2
export TOLMWIN_WINDIR=$work/win QT_QPA_PLATFORM=xcb
for typed in "quer music:query" "CD etc:cd" "music:"; do
    words=${typed%%:*} meant=${typed#*:}
    status=0
    # shellcheck disable=SC2086 # the words are meant to split
    err=$(timeout 20 "$tolmwin" $words 2>&1 >/dev/null) || status=$?
    [ "$status" = 2 ] || { echo "FAIL: tolmwin $words ended with $status: $err"; exit 1; }
    want="tolmwin: unknown word '${words%% *}'"
    [ -n "$meant" ] && want+="; did you mean '$meant'?"
    [ "$err" = "$want"$'\n'"Try 'tolmwin --help'." ] || { echo "FAIL: tolmwin $words said: $err"; exit 1; }
done
if xdotool search --class tolmwin >/dev/null 2>&1; then
    echo "FAIL: a window appeared"
    exit 1
fi
echo ok
SESSION
out=$("$(dirname "$0")/with-display" -s 640x480x24 bash "$work/session.sh" "$tolmwin" "$work" 2>&1) ||
  true
[ "$(tail -n 1 <<<"$out")" = ok ] || { echo "$out" >&2; exit 1; }
echo "unknownwords: ok"
