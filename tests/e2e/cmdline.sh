#!/usr/bin/env bash
# The command-line scan end to end: the real tolmwin on fixture drives, without any display.
set -euo pipefail
tolmwin=$1
work=$(mktemp -d /tmp/tolm-e2e-cmdline.XXXXXX)
cleanup() {
    mountpoint -q "$work/full" 2>/dev/null && umount "$work/full"
    chmod -R u+rwx "$work" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
chmod 755 "$work"
fail() { echo "FAIL: $*" >&2; exit 1; }

# No display of any kind: a scan that touched Qt's GUI would abort here.
unset DISPLAY WAYLAND_DISPLAY
export QT_QPA_PLATFORM=no-such-platform

mkdir -p "$work"/c/Windows/System "$work"/c/Users/ann "$work"/c/.cache/x "$work"/d/Photos "$work"/win
touch "$work"/c/Windows/win.ini
export TOLMWIN_WINDIR=$work/win
export TOLMWIN_DRIVES="C=$work/c,D=$work/d,E=$work/missing"

# Lines of the list without CR; fails when a line lacks its CR LF.
lines() {
    [ "$(tail -c 2 "$1" | od -An -c | tr -d ' ')" = '\r\n' ] || fail "$1 does not end in CR LF"
    [ "$(grep -c $'\r$' "$1")" = "$(wc -l < "$1")" ] || fail "$1 has a line without CR"
    tr -d '\r' < "$1"
}

# scanall in any letter case writes both drives, replaces the list, exits 0 and says nothing.
echo 'C:\old' > "$work/win/tolmwin.dat"
out=$("$tolmwin" SCANall 2>&1) || fail "scanall exited with $?"
[ -z "$out" ] || fail "scanall printed: $out"
[ ! -e "$work/win/tolmwin.tmp" ] || fail "the temporary list remained"
expected='C:\
C:\Users
C:\Users\ann
C:\Windows
C:\Windows\System
D:\
D:\Photos'
[ "$(lines "$work/win/tolmwin.dat" | head -1)" = 'C:\' ] || fail "the list does not start with C:\\"
[ "$(lines "$work/win/tolmwin.dat" | LC_ALL=C sort)" = "$expected" ] || fail "scanall list: $(cat -A "$work/win/tolmwin.dat")"

# A scan word's bad command line is a usage error in two lines that scans nothing.
before=$(md5sum < "$work/win/tolmwin.dat")
for args in 'scanall --exlude node_modules' 'scanall --exclude' 'scanall --bogus' \
    'scanall node_modules' 'scanexcept d c' 'scanexcept --exclude x d' 'scanexcept --excluded'; do
    # shellcheck disable=SC2086 # the words are split on purpose
    if err=$("$tolmwin" $args 2>&1); then fail "$args exited 0"; else status=$?; fi
    [ "$status" = 2 ] || fail "$args exited $status: $err"
    [ "$(printf '%s\n' "$err" | wc -l)" = 2 ] && printf '%s\n' "$err" | tail -1 | grep -qx "Try 'tolmwin --help'." \
        || fail "$args said: $err"
done
[ "$(md5sum < "$work/win/tolmwin.dat")" = "$before" ] || fail "a bad command line changed the list"
[ ! -e "$work/win/tolmwin.tmp" ] || fail "a bad command line left a temporary list"

# scanexcept skips the named drives only. It stores the letters in the settings file
# afterwards, which must exist (lastscan.sh tests that part).
printf ';\r\n[curstring]\r\n\r\n[lastscan]\r\n\r\n[lastsearch]\r\n' > "$work/win/tolmwin.ini"
"$tolmwin" scanexcept d || fail "scanexcept exited with $?"
[ "$(lines "$work/win/tolmwin.dat" | LC_ALL=C sort)" = 'C:\
C:\Users
C:\Users\ann
C:\Windows
C:\Windows\System' ] || fail "scanexcept d: $(cat -A "$work/win/tolmwin.dat")"

# A malformed drive map is a clear error and writes nothing.
before=$(md5sum < "$work/win/tolmwin.dat")
if err=$(TOLMWIN_DRIVES="C=$work/c,D" "$tolmwin" scanall 2>&1); then fail "a malformed map exited 0"; fi
echo "$err" | grep -q 'TOLMWIN_DRIVES' || fail "no clear message: $err"
[ "$(md5sum < "$work/win/tolmwin.dat")" = "$before" ] || fail "the list changed"
[ ! -e "$work/win/tolmwin.tmp" ] || fail "a temporary list was written"

# An unreadable folder is left out with its subtree; one that may be entered but not listed has
# its line and nothing below it; one that may be listed but not entered (744 for another user)
# has no line, with subfolders or without: a user could not change into it. Root reads
# everything, so the scan runs as nobody, on one thread and on several.
# A drive root of that kind keeps its root line.
mkdir -p "$work"/u/open "$work"/u/closed/inside "$work"/u/enter-only/inside "$work"/uwin
mkdir -p "$work"/u/list-only/inside "$work"/u/list-only-leaf "$work"/eroot/inside
chmod 000 "$work"/u/closed
chmod 111 "$work"/u/enter-only "$work"/eroot
chmod 744 "$work"/u/list-only "$work"/u/list-only-leaf
chown 65534:65534 "$work"/uwin
for cores in 0 "0-$(($(nproc) - 1))"; do
    TOLMWIN_WINDIR=$work/uwin TOLMWIN_DRIVES="C=$work/u,D=$work/eroot" taskset -c "$cores" \
        setpriv --reuid=65534 --regid=65534 --clear-groups "$tolmwin" scanall || fail "scan as nobody failed"
    [ "$(lines "$work/uwin/tolmwin.dat" | LC_ALL=C sort)" = 'C:\
C:\enter-only
C:\open
D:\' ] || fail "unreadable folder, cores $cores: $(cat -A "$work/uwin/tolmwin.dat")"
    lines "$work/uwin/tolmwin.dat" | grep -q 'inside' && fail "the unreadable folder's subtree was listed"
done

# A low limit of open files leaves room for the walk; the close batch adapts to it.
mkdir -p "$work"/wide "$work"/lwin
for i in $(seq 1 150); do mkdir -p "$work/wide/f$i/g"; done
(ulimit -n 20 && TOLMWIN_WINDIR=$work/lwin TOLMWIN_DRIVES="C=$work/wide" "$tolmwin" scanall) \
    || fail "scanall under ulimit -n 20 exited with $?"
[ "$(lines "$work/lwin/tolmwin.dat" | wc -l)" = 301 ] || fail "ulimit -n 20: $(wc -l < "$work/lwin/tolmwin.dat") lines"

# A limit of file size fails the write like a full disk: status 1 and the reason, no core dump,
# no temporary list left, the old list whole. The 300 folders' lines (3 KiB) pass the 2 KiB limit.
printf 'old\r\n' > "$work/lwin/tolmwin.dat"
status=0
err=$( (ulimit -f 2 && TOLMWIN_WINDIR=$work/lwin TOLMWIN_DRIVES="C=$work/wide" "$tolmwin" scanall) 2>&1) \
    || status=$?
[ "$status" = 1 ] || fail "scanall under ulimit -f exited with $status: $err"
echo "$err" | grep -q 'File too large' || fail "ulimit -f: $err"
[ ! -e "$work/lwin/tolmwin.tmp" ] || fail "ulimit -f left a temporary list"
[ "$(cat "$work/lwin/tolmwin.dat")" = $'old\r' ] || fail "ulimit -f changed the list"

# A temporary list that cannot be created is an error with the system's reason and status 1,
# not "File Busy !!.": a Windows directory that may not be written (the scan as nobody), and one
# that is a file.
mkdir -p "$work"/rowin && chmod 755 "$work"/rowin && touch "$work"/filewin
for windir in rowin filewin; do
    status=0
    if [ $windir = rowin ]; then
        err=$(TOLMWIN_WINDIR=$work/$windir setpriv --reuid=65534 --regid=65534 --clear-groups \
            "$tolmwin" scanall 2>&1) || status=$?
    else
        err=$(TOLMWIN_WINDIR=$work/$windir "$tolmwin" scanall 2>&1) || status=$?
    fi
    [ "$status" = 1 ] || fail "$windir: exited with $status: $err"
    echo "$err" | grep -q "Cannot create $work/$windir/tolmwin.tmp: " || fail "$windir: $err"
    echo "$err" | grep -q 'File Busy' && fail "$windir: reported as busy: $err"
done

# The Windows directory follows the XDG rules: a relative XDG_DATA_HOME is ignored, and without
# HOME the home comes from the password database (nobody's cannot be created).
mkdir -p "$work"/home "$work"/cwd
(cd "$work"/cwd && env -u TOLMWIN_WINDIR HOME="$work"/home XDG_DATA_HOME=relative "$tolmwin" scanall) \
    || fail "scanall with a relative XDG_DATA_HOME exited with $?"
[ -s "$work"/home/.local/share/tolmwin/tolmwin.dat ] || fail "the list is not under HOME"
[ ! -e "$work"/cwd/relative ] || fail "the relative XDG_DATA_HOME was used"
home=$(getent passwd 65534 | cut -d: -f6)
if err=$(cd / && env -u TOLMWIN_WINDIR -u HOME -u XDG_DATA_HOME \
    setpriv --reuid=65534 --regid=65534 --clear-groups "$tolmwin" scanall 2>&1); then
    [ -s "$home/.local/share/tolmwin/tolmwin.dat" ] || fail "no HOME: the list is not under $home"
else
    echo "$err" | grep -q "$home" || fail "no HOME: the password database's home was not used: $err"
fi

# A full disk: the error is reported, the exit code says so, and the old list stays whole.
mkdir -p "$work/full" "$work/big"
if mount -t tmpfs -o size=64k tmpfs "$work/full" 2>/dev/null; then
    printf 'C:\\\r\nC:\\kept\r\n' > "$work/full/tolmwin.dat"
    for i in $(seq 1 2000); do mkdir "$work/big/a-folder-with-a-rather-long-name-$i"; done
    if err=$(TOLMWIN_WINDIR=$work/full TOLMWIN_DRIVES="C=$work/big" "$tolmwin" scanall 2>&1); then
        fail "a full disk exited 0"
    fi
    echo "$err" | grep -q 'No space left' || fail "no disk-full message: $err"
    [ ! -e "$work/full/tolmwin.tmp" ] || fail "the failed scan left its temporary list on the full disk"
    [ "$(cat -A "$work/full/tolmwin.dat")" = 'C:\^M$
C:\kept^M$' ] || fail "the old list was damaged"
else
    echo "note: mounting a tmpfs is not permitted; the full disk is covered by the unit tests"
fi
echo "cmdline: all passed"
