#!/usr/bin/env bash
# The desktop-search provider as installed: its files where GNOME Shell, KRunner and the session
# bus look for them, and a search started through the installed bus service file on a private
# session bus (dbus-run-session), with gdbus as the desktop.
set -euo pipefail
build=$2
tmp=$(mktemp -d /tmp/tolm-e2e-search.XXXXXX)
trap 'rm -rf "$tmp"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

prefix=$tmp/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
service=$prefix/share/dbus-1/services/org.tolm.SearchProvider.service
gnome=$prefix/share/gnome-shell/search-providers/tolmwin-search-provider.ini
krunner=$prefix/share/krunner/dbusplugins/tolmwin.desktop
for f in "$service" "$gnome" "$krunner"; do
  [ -f "$f" ] || fail "not installed: $f"
done
grep -qx 'Name=org.tolm.SearchProvider' "$service" || fail "service file names no provider"
grep -qx "Exec=$prefix/bin/tolmwin search-provider" "$service" ||
  fail "service file does not start the installed binary: $(cat "$service")"
grep -qx 'Version=2' "$gnome" || fail "GNOME registration is not Version=2"
desktop=$(sed -n 's/^DesktopId=//p' "$gnome")
[ -f "$prefix/share/applications/$desktop" ] || fail "GNOME registration names $desktop"
for key in 'BusName=org.tolm.SearchProvider' 'ObjectPath=/org/tolm/SearchProvider'; do
  grep -qx "$key" "$gnome" || fail "GNOME registration lacks $key"
done
out=$(desktop-file-validate "$krunner" 2>&1) || fail "KRunner plugin file: $out"
[ -z "$out" ] || fail "KRunner plugin file: $out"
for key in 'X-Plasma-API=DBus' 'X-Plasma-DBusRunner-Service=org.tolm.SearchProvider' \
  'X-Plasma-DBusRunner-Path=/org/tolm/SearchProvider'; do
  grep -qx "$key" "$krunner" || fail "KRunner plugin file lacks $key"
done

# A search on a private bus that knows the provider only from the installed service file.
mkdir -p "$tmp/c/TEMP" "$tmp/c/TEMPFILES" "$tmp/d/TEMP" "$tmp/win"
printf 'C:\\\r\nC:\\TEMP\r\nC:\\TEMPFILES\r\nD:\\\r\nD:\\TEMP\r\n' >"$tmp/win/tolmwin.dat"
printf '#!/bin/sh\nprintf "%%s|%%s\\n" "$1" "$2" >>"%s"\n' "$tmp/opened" >"$tmp/opener"
chmod +x "$tmp/opener"
out=$(env -u DISPLAY -u WAYLAND_DISPLAY XDG_DATA_DIRS="$prefix/share" TOLMWIN_WINDIR="$tmp/win" \
  TOLMWIN_DRIVES="C=$tmp/c,D=$tmp/d" TOLMWIN_OPENER="$tmp/opener" dbus-run-session -- bash -c '
  call() {
    gdbus call --session --dest org.tolm.SearchProvider --object-path /org/tolm/SearchProvider \
      --method "$@"
  }
  call org.gnome.Shell.SearchProvider2.GetInitialResultSet "[\"temp\"]"
  call org.gnome.Shell.SearchProvider2.ActivateResult "$1/d/TEMP" "[\"temp\"]" 0 >/dev/null
  call org.kde.krunner1.Match TEMPF' _ "$tmp" 2>"$tmp/bus.log") || fail "gdbus: $(cat "$tmp/bus.log")"
expected="(['$tmp/c/TEMP', '$tmp/d/TEMP', '$tmp/c/TEMPFILES'],)"
[ "$(sed -n 1p <<<"$out")" = "$expected" ] || fail "GetInitialResultSet gave: $out"
grep -qF "('$tmp/c/TEMPFILES', 'TEMPFILES', 'folder', 19," <<<"$out" || fail "Match gave: $out"
for _ in $(seq 300); do
  [ -s "$tmp/opened" ] && break
  sleep 0.1
done
[ "$(cat "$tmp/opened" 2>/dev/null)" = "folder|$tmp/d/TEMP" ] ||
  fail "the opener got: $(cat "$tmp/opened" 2>/dev/null)"
[ "$(tr -d '\r' <"$tmp/win/tolmwin.ini" | sed -n 3p)" = 'D:\TEMP' ] || fail "the cursor did not move"
echo "searchprovider: ok"
