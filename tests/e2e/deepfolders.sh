#!/usr/bin/env bash
# Deep folders and long names through the real words: every folder whose path is a path of this
# system gets its line, on every core and on one, as many as find counts; cd, query and find
# reach the deepest one. What no line can hold (a name with a backslash or a control character,
# a path past PATH_MAX) is left out, counted and named once on standard error.
set -euo pipefail
tolmwin=$1
work=$(mktemp -d /tmp/tolm-e2e-deep.XXXXXX)
trap 'rm -rf "$work" 2>/dev/null || python3 -c "import shutil,sys; shutil.rmtree(sys.argv[1])" "$work"' EXIT
chmod 755 "$work"
fail() { echo "FAIL: $*" >&2; exit 1; }
c=$work/c
mkdir -p "$c" "$work/win"
export TOLMWIN_WINDIR=$work/win TOLMWIN_DRIVES="C=$c"
unset DISPLAY WAYLAND_DISPLAY

# Lines of 300 to 4,000 bytes: chains of names of 200 to 250 bytes, a chain of 1,500 short names
# and a branching tree to depth 40; and, left out, what no line can hold. Prints the deepest
# folder and the one past the limit.
mapfile -t made < <(python3 - "$c" <<'PY'
import os, random, sys
root = sys.argv[1]
limit = 4095  # the longest path
rng = random.Random(34)
deepest = ""
for chain in range(12):
    path = os.path.join(root, f"long{chain}")
    os.mkdir(path)
    while True:
        name = f"n{chain}-" + "x" * rng.randrange(200, 251)
        if len(path) + 1 + len(name) > limit - 8:
            break
        path = os.path.join(path, name)
        os.mkdir(path)
    if chain == 0:
        deepest = os.path.join(path, "deepest")
        os.mkdir(deepest)
path = os.path.join(root, "short")
os.mkdir(path)
while len(path) + 2 <= 3900:
    path = os.path.join(path, "d")
    os.mkdir(path)
paths = [os.path.join(root, "tree")]
os.mkdir(paths[0])
for i in range(3000):
    parent = rng.choice(paths)
    if parent.count("/") > 40:
        continue
    child = os.path.join(parent, f"folder-{i}-" + "y" * rng.randrange(20, 120))
    if len(child) > limit:
        continue
    os.mkdir(child)
    paths.append(child)
open(os.path.join(deepest, "report.txt"), "w").close()
# Left out: names a line cannot hold, and a folder one byte past the longest path, made
# relative to its parent.
for name in ("back\\slash", "line\nfeed", "esc\x1b[2Jape"):
    os.makedirs(os.path.join(root, "odd", name, "below"))
parent = os.path.dirname(deepest)
fd = os.open(parent, os.O_RDONLY | os.O_DIRECTORY)
past = "p" * (limit + 1 - len(parent) - 1)
os.mkdir(past, dir_fd=fd)
os.close(fd)
print(deepest)
print(os.path.join(parent, past))
PY
)
deepest=${made[0]}
past=${made[1]}

# What find counts, less what no line can hold.
folders() { find "$c" -type d -not -path "$c/odd/*" -not -path "$past" 2>/dev/null; }
expected=$(folders | wc -l)
hostlines() { tr -d '\r' <"$work/win/tolmwin.dat" | sed -e "s|^C:\\\\|$c/|" -e 's|\\|/|g' -e 's|/$||'; }

for cpus in "all cores" "one core"; do
  pin=()
  [ "$cpus" = "one core" ] && pin=(taskset -c 0)
  err=$("${pin[@]}" "$tolmwin" scanall 2>&1) || fail "scanall on $cpus exited with $?: $err"
  lines=$(wc -l <"$work/win/tolmwin.dat")
  longest=$(tr -d '\r' <"$work/win/tolmwin.dat" | awk '{ if (length($0) > m) m = length($0) } END { print m }')
  echo "$cpus: $lines lines, find counts $expected; the longest line $longest bytes"
  [ "$lines" = "$expected" ] || fail "$cpus: $lines lines, find counts $expected"
  [ "$longest" -gt 3900 ] || fail "the longest line is $longest bytes"
  [ "$(hostlines | LC_ALL=C sort)" = "$(folders | LC_ALL=C sort)" ] ||
    fail "$cpus: the list is not the folders that find lists"
  # Each reason once, with its count and the folders named, bytes escaped.
  [ "$(grep -c 'left out with everything below' <<<"$err")" = 2 ] || fail "the report: $err"
  grep -qF "tolmwin: 3 folders of C: are left out with everything below them: a list line cannot hold a name with a backslash or a control character" <<<"$err" ||
    fail "no count of the names: $err"
  for name in 'back\\slash' 'line\x0afeed' 'esc\x1b[2Jape'; do
    grep -qxF "  $c/odd/$name" <<<"$err" || fail "$name is not named: $err"
  done
  grep -qF "1 folder of C: is left out with everything below it: the path would pass the system's limit of 4095 bytes" <<<"$err" ||
    fail "no word of the path past the limit: $err"
  grep -qxF "  $past" <<<"$err" || fail "the path past the limit is not named"
  [ "$(grep -c $'\x1b' <<<"$err")" = 0 ] || fail "a raw control byte reached the terminal"
done

# The deepest folder is found and reached whole by every word.
out=$("$tolmwin" cd deepest) || fail "cd deepest exited with $?"
[ "$out" = "$deepest" ] || fail "cd deepest printed ${out:0:80}..."
(cd "$out" && [ "$(pwd)" = "$deepest" ]) || fail "the shell cannot change into what cd printed"
"$tolmwin" query deepest | grep -qxF "$deepest" || fail "query does not print the deepest folder"
found=$("$tolmwin" find 'report.txt') || fail "find exited with $?"
[ "$found" = "$deepest/report.txt" ] || fail "find printed ${found:0:80}..."
echo "deep folders ok"
