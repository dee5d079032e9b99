#!/usr/bin/env bash
# Installs into a temporary prefix and builds the .deb; checks that every file is in its place,
# that the entries, the units, the manual page and the metainfo pass their own validators without
# a word, and that lintian finds nothing wrong with the .deb.
set -euo pipefail
build=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
# Runs a validator; any output at all (warnings included) fails.
quiet() {
  local out
  out=$("$@" 2>&1) || fail "$* exited $?: $out"
  [ -z "$out" ] || fail "$* said: $out"
}

icons=(scalable/apps/tolmwin.svg 16x16/apps/tolmwin.png 22x22/apps/tolmwin.png
       32x32/apps/tolmwin.png 48x48/apps/tolmwin.png 256x256/apps/tolmwin.png)
files=(bin/tolmwin lib/tolmwin/tolmwin-desktop share/applications/tolmwin.desktop share/tolmwin/tolmwin-tray.desktop
       share/man/man1/tolmwin.1.gz share/doc/tolmwin/copyright share/doc/tolmwin/changelog.gz
       share/metainfo/org.tolm.tolmwin.metainfo.xml lib/systemd/user/tolmwin-scan.service
       lib/systemd/user/tolmwin-watch.service
       share/bash-completion/completions/tolmwin share/zsh/vendor-completions/_tolmwin
       share/fish/vendor_completions.d/tolmwin.fish
       lib/systemd/user/tolmwin-scan.timer "${icons[@]/#/share/icons/hicolor/}")

# --- cmake --install into a prefix ---
prefix=$tmp/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
for f in "${files[@]}"; do
  [ -f "$prefix/$f" ] || fail "not installed: $f"
done
[ -x "$prefix/bin/tolmwin" ] || fail "tolmwin is not executable"
[ -x "$prefix/lib/tolmwin/tolmwin-desktop" ] || fail "tolmwin-desktop is not executable"

# The PNGs are drawn at the size that their folder names.
for size in 16 22 32 48 256; do
  png=$prefix/share/icons/hicolor/${size}x${size}/apps/tolmwin.png
  read -r w0 w1 w2 w3 h0 h1 h2 h3 < <(od -An -tu1 -j16 -N8 "$png")
  w=$(((w0 << 24) | (w1 << 16) | (w2 << 8) | w3))
  h=$(((h0 << 24) | (h1 << 16) | (h2 << 8) | h3))
  [ "$w" = "$size" ] && [ "$h" = "$size" ] || fail "$png is ${w}x$h"
done

apps=$prefix/share/applications/tolmwin.desktop
tray=$prefix/share/tolmwin/tolmwin-tray.desktop
quiet desktop-file-validate "$apps"
quiet desktop-file-validate "$tray"
# The launcher passes an activation token only to an entry that asks for one.
grep -qx 'StartupNotify=true' "$apps" || fail "the launcher entry does not say StartupNotify=true"
grep -qx 'Exec=tolmwin' "$apps" || fail "launcher does not start the window"
grep -qx 'Exec=tolmwin tray' "$tray" || fail "autostart entry does not start in the tray"
grep -qx 'Icon=tolmwin' "$apps" || fail "launcher has not the icon"

# The service runs the installed binary, at the lowest priority.
units=$prefix/lib/systemd/user
grep -qx "ExecStart=$prefix/bin/tolmwin scanall" "$units/tolmwin-scan.service" ||
  fail "service does not run $prefix/bin/tolmwin scanall"
grep -qx 'Nice=19' "$units/tolmwin-scan.service" || fail "service is not niced"
grep -qx 'IOSchedulingClass=idle' "$units/tolmwin-scan.service" || fail "service has not idle I/O"
grep -qx 'OnCalendar=daily' "$units/tolmwin-scan.timer" || fail "timer is not daily"
quiet systemd-analyze verify --man=no "$units/tolmwin-scan.service" "$units/tolmwin-scan.timer"
# The watcher runs in the foreground, and is not turned on by the package.
grep -qx "ExecStart=$prefix/bin/tolmwin watch" "$units/tolmwin-watch.service" ||
  fail "the watcher's service does not run $prefix/bin/tolmwin watch"
grep -qx 'Type=simple' "$units/tolmwin-watch.service" || fail "the watcher's service is no simple one"
quiet systemd-analyze verify --man=no "$units/tolmwin-watch.service"

man=$prefix/share/man/man1/tolmwin.1.gz
warnings=$(MANWIDTH=80 man --warnings -l "$man" 2>&1 >/dev/null) || fail "man -l failed: $warnings"
[ -z "$warnings" ] || fail "manual page warnings: $warnings"
# Text after an indented block starts a paragraph of its own, or it runs on from the block.
runon=$(zcat "$man" | awk 'prev == ".RE" && !/^\./ { print NR ": " $0 } { prev = $0 }')
[ -z "$runon" ] || fail "manual page: text without .PP after .RE: $runon"
page=$(MANWIDTH=80 man -l "$man" 2>/dev/null)
for topic in scanall scanexcept tray TOLMWIN_WINDIR TOLMWIN_DRIVES TOLMWIN_OPENER \
  tolmwin.dat tolmwin.tmp tolmwin.ini 'EXIT STATUS' 'OPENER VERB PATH' 'TERMINAL WORDS' \
  'query [-0] TEXT' 'init bash|zsh|fish'; do
  grep -qF -- "$topic" <<<"$page" || fail "manual page says nothing of $topic"
done

metainfo=$prefix/share/metainfo/org.tolm.tolmwin.metainfo.xml
out=$(appstreamcli validate --no-net --pedantic "$metainfo" 2>&1) || fail "metainfo: $out"
grep -qx '  <launchable type="desktop-id">tolmwin.desktop</launchable>' "$metainfo" ||
  fail "metainfo does not launch tolmwin.desktop"
grep -qx 'License: Expat' "$prefix/share/doc/tolmwin/copyright" || fail "copyright names no license"
grep -q '^MIT License$' "$(dirname "$0")/../../LICENSE" || fail "LICENSE is not the MIT license"

# --- the .deb ---
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$tmp/deb" >"$tmp/cpack.log" 2>&1 ||
  fail "cpack: $(cat "$tmp/cpack.log")"
debs=("$tmp"/deb/tolmwin_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no single .deb"
deb=${debs[0]}
listing=$(dpkg-deb -c "$deb" | awk '{print $NF}')
for f in "${files[@]}"; do
  grep -qx "./usr/$f" <<<"$listing" || fail ".deb lacks /usr/$f"
done
depends=$(dpkg-deb -f "$deb" Depends)
for p in libqt6core6 libqt6gui6 libqt6widgets6 libqt6dbus6 qt6-qpa-plugins; do
  grep -qE "(^|, )$p( |,|$)" <<<"$depends" || fail ".deb does not depend on $p: $depends"
done
# Each package once: dpkg-shlibdeps names the libraries, with their versions.
twice=$(tr ',' '\n' <<<"$depends" | awk '{ print $1 }' | sort | uniq -d)
[ -z "$twice" ] || fail ".deb depends twice on $twice: $depends"
dpkg-deb -f "$deb" Maintainer | grep -qE '^[^<]+ <[^@ ]+@[^> ]+>$' ||
  fail "maintainer has no address: $(dpkg-deb -f "$deb" Maintainer)"
grep -qE "(^|, )libc6 " <<<"$depends" || fail ".deb depends not on the libraries it links: $depends"
# Errors and warnings; lintian's notes about itself (run as root) are no finding.
findings=$(lintian --pedantic "$deb" 2>&1 | grep -E '^[EWP]: ' || true)
[ -z "$findings" ] || fail "lintian: $findings"
service=$(dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/lib/systemd/user/tolmwin-scan.service)
grep -qx 'ExecStart=/usr/bin/tolmwin scanall' <<<"$service" || fail ".deb service: $service"

# The packaged binary scans without any display.
root=$tmp/root
dpkg-deb -x "$deb" "$root"
# Debian's hardening: bound at load time, read-only relocations, fortified calls.
dynamic=$(readelf -dW "$root/usr/bin/tolmwin")
grep -q 'BIND_NOW' <<<"$dynamic" || fail "the binary is not linked with -z now"
grep -q GNU_RELRO <<<"$(readelf -lW "$root/usr/bin/tolmwin")" || fail "the binary has no RELRO"
grep -q '__[a-z_]*_chk' <<<"$(objdump -T "$root/usr/bin/tolmwin")" || fail "the binary is not fortified"
# The terminal's program links no Qt; the window's does, and is where tolmwin looks for it.
! grep -q 'NEEDED.*libQt' <<<"$dynamic" || fail "/usr/bin/tolmwin links Qt: $dynamic"
grep -q 'NEEDED.*libQt6Widgets' <<<"$(readelf -dW "$root/usr/lib/tolmwin/tolmwin-desktop")" ||
  fail "/usr/lib/tolmwin/tolmwin-desktop does not link Qt Widgets"
mkdir -p "$tmp/drive/Music/Live" "$tmp/win"
out=$(env -u DISPLAY -u WAYLAND_DISPLAY TOLMWIN_WINDIR="$tmp/win" TOLMWIN_DRIVES="C=$tmp/drive" \
  "$root/usr/bin/tolmwin" scanall 2>&1) || fail "packaged tolmwin scanall exited $?: $out"
list=$(tr -d '\r' <"$tmp/win/tolmwin.dat")
[ "$list" = 'C:\
C:\Music
C:\Music\Live' ] || fail "packaged tolmwin scanall wrote: $list"

# The launcher's command, run from the package, shows the main window with the window class that
# ties it to the launcher entry (and so to its icon).
command=$(sed -n 's/^Exec=//p' "$root/usr/share/applications/tolmwin.desktop")
window=$(env -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb PATH="$root/usr/bin:$PATH" \
  TOLMWIN_WINDIR="$tmp/win" TOLMWIN_DRIVES="C=$tmp/drive" "$(dirname "$0")/with-display" bash -c '
  $1 &
  pid=$!
  for _ in $(seq 300); do
    found=$(xwininfo -root -tree | grep -F "(\"tolmwin\" \"tolmwin\")" | grep -F "\"Tolm for Windows 95") &&
      break
    sleep 0.1
  done
  kill $pid
  echo "$found"' _ "$command" 2>/dev/null) || true
[ -n "$window" ] || fail "the launcher's command \"$command\" showed no window of class tolmwin"
echo "packaging: ok"

# The packaged terminal words: cd prints the folder, and the function of init changes into it.
cd_out=$(env -u DISPLAY -u WAYLAND_DISPLAY TOLMWIN_WINDIR="$tmp/win" TOLMWIN_DRIVES="C=$tmp/drive" \
  "$root/usr/bin/tolmwin" cd live 2>&1) || fail "packaged tolmwin cd exited $?: $cd_out"
[ "$cd_out" = "$tmp/drive/Music/Live" ] || fail "packaged tolmwin cd printed: $cd_out"
here=$(cd / && env -u DISPLAY -u WAYLAND_DISPLAY TOLMWIN_WINDIR="$tmp/win" \
  TOLMWIN_DRIVES="C=$tmp/drive" T="$root/usr/bin/tolmwin" \
  bash -c 'eval "$("$T" init bash)" && tcd music && pwd' 2>&1) || fail "tcd in bash: $here"
[ "$here" = "$tmp/drive/Music" ] || fail "tcd music landed in: $here"
# The installed bash completion completes the words.
words=$(bash -c '. "$1"; COMP_WORDS=(tolmwin qu); COMP_CWORD=1; _tolmwin; echo "${COMPREPLY[*]}"' \
  _ "$prefix/share/bash-completion/completions/tolmwin")
[ "$words" = query ] || fail "bash completion of qu gave: $words"
