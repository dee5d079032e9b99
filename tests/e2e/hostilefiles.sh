#!/usr/bin/env bash
# The program's files under hostile conditions, through the real words and the search provider
# on a private bus: a FIFO planted at each file's name is an error with its reason (or, at the
# temporary list's name, simply replaced), never a hang; a link planted at the temporary list's
# name is never written through; a settings file that cannot be read is reported and kept; a
# list with one 200 MB line and a 100 MB settings file keep every word's memory small.
set -euo pipefail
tolmwin=$1
source "$(dirname "$0")/bus-harness.bash"
e2e_bus_begin hostile "$@"
mkdir -p "$work/c/Apps/needle"
win=$work/win
export TOLMWIN_OPENER=/bin/true
list=$'C:\\\r\nC:\\Apps\r\nC:\\Apps\\needle\r\n'
settings() {
  printf ';x\r\n[curstring]\r\n\r\n[lastscan]\r\n\r\n[lastsearch]\r\n'
  printf '\r\n\r\n\r\n\r\n\r\nkept\r\n[autoscan]\r\n\r\n\r\n'
}
fresh_files() {
  rm -rf "${win:?}"/*
  printf '%s' "$list" >"$win/tolmwin.dat"
  settings >"$win/tolmwin.ini"
}

# Runs a word with a guard against a hang (KILL after 20 s: a hang, whatever the machine's
# speed); sets status, err and seconds.
run_word() {
  local start=$EPOCHREALTIME
  status=0
  err=$(timeout -s KILL 20 "$tolmwin" "$@" 2>&1 >/dev/null) || status=$?
  seconds=$(awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.2f", b - a }')
  [ "$status" != 137 ] || fail "$* hung with a FIFO in the way"
}

start_provider

# A FIFO at each name, for each word: "ok" where the word never opens that file (or, for the
# temporary list, makes it anew), else the status and the reason.
pipe_says="is a named pipe (FIFO), not a regular file"
while read -r name word expect; do
  fresh_files
  rm -f "$win/$name"
  mkfifo "$win/$name"
  case $word in
    scanexcept) run_word scanexcept Q ;;
    find) run_word find 'needle*' ;;
    scan*) run_word "$word" ;;
    *) run_word "$word" needle ;;
  esac
  echo "FIFO at $name, $word: status $status in ${seconds}s"
  if [ "$expect" = ok ]; then
    [ "$status" = 0 ] || fail "FIFO at $name, $word: status $status: $err"
  else
    [ "$status" = "$expect" ] || fail "FIFO at $name, $word: status $status (not $expect): $err"
    grep -qF "$win/$name $pipe_says" <<<"$err" || fail "FIFO at $name, $word said: $err"
    [ -p "$win/$name" ] || fail "FIFO at $name, $word: the FIFO was not left as it was"
  fi
  [ ! -e "$win/tolmwin.tmp" ] || [ -p "$win/tolmwin.tmp" ] || fail "$word left a temporary list"
done <<'CASES'
tolmwin.dat scanall 1
tolmwin.dat scanexcept 1
tolmwin.dat cd 2
tolmwin.dat open 2
tolmwin.dat query 2
tolmwin.dat find 2
tolmwin.ini scanall ok
tolmwin.ini scanexcept 1
tolmwin.ini cd 2
tolmwin.ini open 2
tolmwin.ini query 2
tolmwin.ini find ok
tolmwin.tmp scanall ok
tolmwin.tmp scanexcept ok
tolmwin.tmp cd ok
tolmwin.tmp query ok
tolmwin.tmp find ok
CASES

# The provider answers at once, with no folders, and says why on its standard error.
for name in tolmwin.dat tolmwin.ini; do
  fresh_files
  rm -f "$win/$name"
  mkfifo "$win/$name"
  : >"$work/provider.err"
  out=$(search needle) || fail "FIFO at $name: the provider did not answer: $out"
  [ "$out" = "(@as [],)" ] || fail "FIFO at $name: the provider found $out"
  grep -qF "$win/$name $pipe_says" "$work/provider.err" ||
    fail "FIFO at $name: the provider said: $(cat "$work/provider.err")"
done
fresh_files
[ "$(search needle)" = "(['$work/c/Apps/needle'],)" ] || fail "the provider no longer finds the folder"

# A link at the temporary list's name: the scan makes a file of its own there, and the file
# that the link names stays as it was.
for kind in hard symbolic; do
  fresh_files
  printf 'precious\n' >"$work/victim"
  if [ $kind = hard ]; then ln "$work/victim" "$win/tolmwin.tmp"; else ln -s "$work/victim" "$win/tolmwin.tmp"; fi
  "$tolmwin" scanall || fail "$kind link: the scan failed"
  [ "$(cat "$work/victim")" = precious ] || fail "$kind link: the linked file was written"
  [ "$(stat -c %h "$work/victim")" = 1 ] || fail "$kind link: the link was kept"
  grep -q 'needle' "$win/tolmwin.dat" || fail "$kind link: the list was not installed"
  [ ! -e "$win/tolmwin.tmp" ] || fail "$kind link: a temporary list remained"
done

# A settings file that may not be read (the words as nobody, in a directory nobody may write):
# reported with the reason, and left as it was, recent folders and all.
fresh_files
chmod 755 "$work"
chown 65534:65534 "$win"
chmod 600 "$win/tolmwin.ini"
before=$(md5sum <"$win/tolmwin.ini")
for word in cd open query; do
  status=0
  err=$(setpriv --reuid=65534 --regid=65534 --clear-groups "$tolmwin" "$word" needle 2>&1 >/dev/null) ||
    status=$?
  [ "$status" = 2 ] || fail "unreadable settings, $word: status $status: $err"
  grep -qF "Cannot read $win/tolmwin.ini: Permission denied" <<<"$err" ||
    fail "unreadable settings, $word said: $err"
  [ "$(md5sum <"$win/tolmwin.ini")" = "$before" ] || fail "unreadable settings, $word: the file changed"
done
chown 0:0 "$win"

# One line of 200 MB in the list, and a settings file of 100 MB (both sparse): each word's peak
# memory stays under 64 MiB. The long line is no folder, the folders after it are still found,
# and the settings file is replaced as invalid.
peak() { # word and arguments; sets kib and status
  status=0
  /usr/bin/time -o "$work/peak.kib" -f '%M' "$tolmwin" "$@" >"$work/peak.out" 2>"$work/peak.err" ||
    status=$?
  kib=$(tail -1 "$work/peak.kib")
}
fresh_files
printf 'C:\\\r\nC:\\' >"$win/tolmwin.dat"
truncate -s +200M "$win/tolmwin.dat"
printf '\r\nC:\\Apps\r\nC:\\Apps\\needle\r\n' >>"$win/tolmwin.dat"
settings >"$win/tolmwin.ini"
truncate -s 100M "$win/tolmwin.ini"
for args in "find needle" "cd needle" "query needle"; do
  # shellcheck disable=SC2086
  peak $args
  echo "a 200 MB line and a 100 MB settings file: $args: $kib KiB at its peak"
  [ "$status" = 0 ] || fail "$args: status $status: $(cat "$work/peak.err")"
  [ "$kib" -lt 65536 ] || fail "$args took $kib KiB"
  grep -q "/c/Apps/needle$" "$work/peak.out" || fail "$args found: $(cat "$work/peak.out")"
done
[ "$(stat -c %s "$win/tolmwin.ini")" -lt 4096 ] || fail "the 100 MB settings file was kept"
echo "hostilefiles: all passed"
