#!/usr/bin/env bash
# Drive letters that stay put, on two loop-mounted filesystems as drives D and E in a mount
# namespace of the test's own: after D is unmounted, cd, query and find never reach into another
# filesystem and say so once for the drive, drives shows both maps, and a rescan keeps E's
# letter while a new filesystem takes the free one. Skipped where mounting is refused.
set -euo pipefail
tolmwin=$1
fail() { echo "FAIL: $*" >&2; exit 1; }
if [ -z "${TOLM_OWN_MOUNTS:-}" ]; then
  if [ "$(id -u)" != 0 ] || ! unshare --mount --propagation private true 2>/dev/null; then
    echo "SKIP: no mount namespace of our own here (not root, or refused)"
    exit 0
  fi
  # Whatever this test mounts goes with its namespace, however the test ends.
  exec env TOLM_OWN_MOUNTS=1 unshare --mount --propagation private bash "$0" "$@"
fi
work=$(mktemp -d /tmp/tolm-e2e-drives.XXXXXX)
trap 'for m in "$work"/mnt/*; do umount "$m" 2>/dev/null || true; done; rm -rf "$work"' EXIT
chmod 755 "$work"
mkdir -p "$work/win" "$work/mnt/a" "$work/mnt/b" "$work/mnt/0"
export TOLMWIN_WINDIR=$work/win
unset TOLMWIN_DRIVES DISPLAY WAYLAND_DISPLAY

# A small ext4 filesystem mounted at $2 from an image file $1.
mounted() {
  truncate -s 16M "$1"
  mkfs.ext4 -q -F "$1" >/dev/null 2>&1
  mount -o loop "$1" "$2" 2>/dev/null
}
if ! mounted "$work/a.img" "$work/mnt/a" || ! mounted "$work/b.img" "$work/mnt/b"; then
  echo "SKIP: loop mounts are refused here"
  exit 0
fi
for i in $(seq 1 30); do mkdir -p "$work/mnt/a/PhotosA$i/x"; done
touch "$work/mnt/a/PhotosA1/note.txt"
mkdir -p "$work/mnt/b/PhotosB/y"
touch "$work/mnt/b/PhotosB/y/own.txt"

# Drive C is the machine's root: leave it out, D and E are the two.
"$tolmwin" scanexcept C || fail "the scan exited with $?"
grep -q $'^D:\\\\PhotosA1\r$' "$work/win/tolmwin.dat" || fail "D is not the first filesystem"
grep -q $'^E:\\\\PhotosB\r$' "$work/win/tolmwin.dat" || fail "E is not the second filesystem"
[ -f "$work/win/tolmwin.drives" ] || fail "no stored map beside the list"
out=$("$tolmwin" drives) || fail "drives exited with $?"
echo "$out"
grep -qF "D:  $work/mnt/a  (ext4 /dev/loop" <<<"$out" || fail "drives: $out"
grep -qF "E:  $work/mnt/b  (ext4 /dev/loop" <<<"$out" || fail "drives: $out"

umount "$work/mnt/a"
# Other filesystems now hold D's folders' paths: the root filesystem at D's place, and E's
# (the next in mount order) made after the scan. No line of D may reach either.
for decoy in "$work/mnt/a" "$work/mnt/b"; do
  mkdir -p "$decoy/PhotosA1"
  touch "$decoy/PhotosA1/note.txt"
done
status=0
err=$("$tolmwin" cd PhotosA1 2>&1 >/dev/null) || status=$?
[ "$status" = 1 ] || fail "cd into a folder of the unmounted D: status $status, $err"
[ "$(grep -c 'passed over' <<<"$err")" = 1 ] || fail "cd said: $err"
grep -qF "passed over the folders of D:, whose filesystem is no longer there (it was ext4 /dev/loop" <<<"$err" ||
  fail "cd said: $err"
status=0
err=$("$tolmwin" query PhotosA 2>&1 >/dev/null) || status=$?
[ "$status" = 1 ] || fail "query of 30 folders of D: status $status"
[ "$(grep -c 'passed over' <<<"$err")" = 1 ] || fail "query said, for 30 folders: $err"
found=$("$tolmwin" find '*.txt' 2>"$work/find.err") || fail "find exited with $?"
[ "$found" = "$work/mnt/b/PhotosB/y/own.txt" ] || fail "find printed: $found"
[ "$(grep -c 'passed over the folders of D:' "$work/find.err")" = 1 ] || fail "find said: $(cat "$work/find.err")"
"$tolmwin" cd PhotosB >/dev/null || fail "E's folders are no longer found"
out=$("$tolmwin" drives)
echo "$out"
grep -qF "D:  nothing: its filesystem is no longer there (it was ext4 /dev/loop" <<<"$out" || fail "drives after the unmount: $out"
grep -qF "E:  $work/mnt/b  (ext4" <<<"$out" || fail "drives after the unmount: $out"
[ "$(grep -c "D:  $work/mnt/a  (ext4" <<<"$out")" = 1 ] || fail "drives no longer shows the list's D: $out"

# A new filesystem, before E in mount order: on a rescan E keeps its letter and the new one
# takes the free D.
rm -rf "$work/mnt/a/PhotosA1" "$work/mnt/b/PhotosA1"
mounted "$work/c.img" "$work/mnt/0" || fail "the third filesystem could not be mounted"
mkdir -p "$work/mnt/0/Newcomer"
"$tolmwin" scanexcept C || fail "the rescan exited with $?"
grep -q $'^E:\\\\PhotosB\r$' "$work/win/tolmwin.dat" || fail "E lost its letter: $(tr -d '\r' <"$work/win/tolmwin.dat")"
grep -q $'^D:\\\\Newcomer\r$' "$work/win/tolmwin.dat" || fail "the new filesystem did not take D"
[ "$("$tolmwin" cd newcomer)" = "$work/mnt/0/Newcomer" ] || fail "cd newcomer"

# A list of an older version, without its map: the letters of the mount table, as before.
rm "$work/win/tolmwin.drives"
grep -qF "written without its drive letters" <<<"$("$tolmwin" drives)" || fail "drives without a map"
[ "$("$tolmwin" cd photosb)" = "$work/mnt/b/PhotosB" ] || fail "without a map E is not the mount table's E"
# TOLMWIN_DRIVES is the map in force, as it always was.
out=$(TOLMWIN_DRIVES="C=/,D=$work/mnt/b" "$tolmwin" drives)
grep -qF "In force, from TOLMWIN_DRIVES" <<<"$out" && grep -qF "D:  $work/mnt/b" <<<"$out" ||
  fail "drives with TOLMWIN_DRIVES: $out"
echo "drive letters ok"
