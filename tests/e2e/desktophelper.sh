#!/usr/bin/env bash
# Where tolmwin finds its window program: beside itself first, and in ../lib/tolmwin only when
# that folder and the program belong to root or to the user and nobody else may write them, so
# that a build under /tmp never runs what another user put in /tmp/lib/tolmwin.
set -euo pipefail
tolmwin=$1
work=$(mktemp -d /tmp/tolm-e2e-helper.XXXXXX)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
fail() { echo "FAIL: $*" >&2; exit 1; }

mkdir -p "$work/build" "$work/lib/tolmwin"
cp "$tolmwin" "$work/build/tolmwin"
helper=$work/lib/tolmwin/tolmwin-desktop
marker=$work/ran
# A helper that says where it was found and with which words.
make_helper() {
  printf '#!/bin/sh\necho "%s $*" > "%s"\n' "$2" "$marker" > "$1"
  chmod 755 "$1"
}
# Runs the window word; sets status, err and ran (what the helper wrote, empty when none ran).
start() {
  rm -f "$marker"
  status=0
  err=$("$work/build/tolmwin" tray 2>&1) || status=$?
  ran=$(cat "$marker" 2>/dev/null || true)
}

start
[ "$status" = 1 ] && [ -z "$ran" ] || fail "without a helper: status $status, ran '$ran'"
grep -q 'the window is not installed' <<<"$err" || fail "without a helper it said: $err"

make_helper "$helper" lib
chmod 755 "$work/lib/tolmwin"
start
[ "$ran" = "lib tray" ] || fail "the installed helper did not run: status $status, $err"

# Each hostile form of the installed place: nothing runs, the same message as for none.
hostile() {
  start
  [ -z "$ran" ] || fail "$1: the helper ran ($ran)"
  [ "$status" = 1 ] || fail "$1: status $status"
  grep -q 'the window is not installed' <<<"$err" || fail "$1: it said $err"
  rm -f "$helper"
  make_helper "$helper" lib
  chmod 755 "$work/lib/tolmwin"
  chown "$(id -u):$(id -g)" "$work/lib/tolmwin" "$helper"
}
chmod o+w "$work/lib/tolmwin"; hostile "a folder that others may write"
chmod g+w "$work/lib/tolmwin"; hostile "a folder that its group may write"
chmod o+w "$helper"; hostile "a helper that others may write"
chmod g+w "$helper"; hostile "a helper that its group may write"
mv "$helper" "$work/real"; ln -s "$work/real" "$helper"; hostile "a symbolic link"
rm -f "$work/real"
if [ "$(id -u)" = 0 ]; then
  chown nobody "$work/lib/tolmwin"; hostile "a folder of another user"
  chown nobody "$helper"; hostile "a helper of another user"
else
  echo "not root: the cases of another user's files are skipped"
fi

# Beside the program comes first, whoever owns the installed one.
make_helper "$work/build/tolmwin-desktop" beside
start
[ "$ran" = "beside tray" ] || fail "the helper beside did not come first: ran '$ran', $err"
echo "desktop helper lookup ok"
