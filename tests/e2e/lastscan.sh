#!/usr/bin/env bash
# "scanexcept" stores its letters, upper-cased, as line 5 of the settings file after the scan;
# without a settings file the scan is done but storing fails with an error and exit status 1.
set -euo pipefail
tolmwin=$1
work=$(mktemp -d /tmp/tolm-e2e-lastscan.XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

unset DISPLAY WAYLAND_DISPLAY
export QT_QPA_PLATFORM=no-such-platform
mkdir -p "$work"/c/Apps "$work"/f/Music "$work"/win
export TOLMWIN_WINDIR=$work/win
export TOLMWIN_DRIVES="C=$work/c,F=$work/f"

line() { sed -n "${1}p" "$work/win/tolmwin.ini" | tr -d '\r'; }

# An existing file: only line 5 changes, every line keeps its CR LF, lines after 15 are gone.
settings=';x\r\n[curstring]\r\nC:\\Apps\r\n[lastscan]\r\nDE\r\n[lastsearch]\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n[autoscan]\r\nq\r\n30\r\nsixteen\r\n'
printf "$settings" > "$work/win/tolmwin.ini"
"$tolmwin" scanexcept fg || fail "scanexcept exited with $?"
[ "$(line 5)" = FG ] || fail "line 5 is '$(line 5)'"
expected=$(printf "$settings" | sed 's/^DE\r$/FG\r/' | head -15 | od -c)
[ "$(od -c < "$work/win/tolmwin.ini")" = "$expected" ] || fail "settings file: $(cat -A "$work/win/tolmwin.ini")"
[ "$(tr -d '\r' < "$work/win/tolmwin.dat")" = 'C:\
C:\Apps' ] || fail "list: $(cat -A "$work/win/tolmwin.dat")"

# The letters as typed, separators included; none given stores an empty line.
"$tolmwin" scanexcept d,e || fail "scanexcept d,e exited with $?"
[ "$(line 5)" = D,E ] || fail "line 5 after d,e is '$(line 5)'"
"$tolmwin" SCANEXCEPT || fail "scanexcept without letters exited with $?"
[ "$(line 5)" = "" ] || fail "line 5 without letters is '$(line 5)'"

# No settings file: the list is still replaced, the failure is reported, nothing is created.
rm "$work/win/tolmwin.ini" "$work/win/tolmwin.dat"
if err=$("$tolmwin" scanexcept c 2>&1); then fail "a missing settings file exited 0"; fi
echo "$err" | grep -q 'tolmwin.ini' || fail "the error does not name the file: $err"
[ "$(tr -d '\r' < "$work/win/tolmwin.dat")" = 'F:\
F:\Music' ] || fail "list without settings: $(cat -A "$work/win/tolmwin.dat")"
[ ! -e "$work/win/tolmwin.ini" ] || fail "a settings file was created"
echo ok
