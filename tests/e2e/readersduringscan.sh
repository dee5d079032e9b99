#!/usr/bin/env bash
# Readers are never refused by a finished scan: back-to-back `scanall` runs replace the list
# while four loops read it (cd, query, find, and the search provider on a private bus), once as
# they come and once with every rename held for 300 ms after it is done (strace), which keeps
# the new list in place while the scan still has it open. Every read must find the list.
set -euo pipefail
tolmwin=$1
source "$(dirname "$0")/bus-harness.bash"
e2e_bus_begin readers "$@"
mkdir -p "$work/c/Apps/Target"
touch "$work/c/Apps/Target/needle.txt"
seq -f "$work/c/f%g/g" 1 300 | xargs mkdir -p
"$tolmwin" scanall || fail "the first scan failed"

start_provider

# One reader: runs its check until told to stop, counting the runs and the refusals, and keeps
# what a refused run said.
reader() {
  local name=$1 runs=0 refused=0
  shift
  until [ -e "$work/stop" ]; do
    runs=$((runs + 1))
    if ! "$@" >"$work/$name.out" 2>"$work/$name.err"; then
      refused=$((refused + 1))
      cat "$work/$name.err" >>"$work/$name.refusals"
    fi
  done
  echo "$runs $refused" >"$work/$name.count"
}
found() { # command, then the text its output must hold
  local out
  out=$("${@:1:$#-1}") && grep -qF -- "${!#}" <<<"$out"
}
check_cd() { found "$tolmwin" cd Target "$work/c/Apps/Target"; }
check_query() { found "$tolmwin" query Target "$work/c/Apps/Target"; }
check_find() { found "$tolmwin" find 'needle*' "$work/c/Apps/Target/needle.txt"; }
check_provider() { found search Target "$work/c/Apps/Target"; }

# round LABEL SCANS [WRAPPER...]: SCANS back-to-back scans, each run through the wrapper.
round() {
  local label=$1 scans=$2
  shift 2
  rm -f "$work"/stop "$work"/*.count "$work"/*.refusals
  local readers=()
  for name in cd query find provider; do
    reader "$name" "check_$name" &
    readers+=($!)
  done
  for i in $(seq "$scans"); do
    "$@" "$tolmwin" scanall 2>"$work/scan.err" || fail "$label: scan $i: $(cat "$work/scan.err")"
  done
  touch "$work/stop"
  wait "${readers[@]}"
  for name in cd query find provider; do
    read -r runs refused <"$work/$name.count"
    echo "$label: $name: $runs runs, $refused refused"
    [ "$refused" = 0 ] || fail "$label: $name was refused $refused times: $(sort "$work/$name.refusals" | uniq -c | head -5)"
    [ "$runs" -ge 3 ] || fail "$label: $name ran only $runs times"
  done
  [ ! -e "$work/win/tolmwin.tmp" ] || fail "$label: a temporary list remained"
}

round "back to back" 40
# The rename slowed on its way out: the new list is in place while the scan still holds it.
slowed=(strace -f -qq --seccomp-bpf -o /dev/null -e trace=rename,renameat,renameat2
  -e inject=rename,renameat,renameat2:delay_exit=300000)
round "rename slowed" 12 "${slowed[@]}"
echo "readersduringscan: all passed"
