# Helpers of the bench scripts; sourced, not run.

# Installs the Debian packages of the tools named TOOL:PACKAGE that are missing.
need_tools() {
    local tool sudo=
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    for tool in "$@"; do
        command -v "${tool%%:*}" >/dev/null || $sudo apt-get install -y "${tool#*:}" >/dev/null
    done
}

# Runs a command once, its output thrown away; prints its wall time in seconds, its peak RSS in KiB
# and its CPU seconds. Needs $out, a scratch folder. What earlier runs left to write goes to disk
# first: on ext4 a tool's fsync would otherwise wait for another tool's output too.
timed() {
    sync
    /usr/bin/time -f "%e %M %U %S" -o "$out/time" "$@" >/dev/null 2>&1
    awk '{ print $1, $2, $3 + $4 }' "$out/time"
}

# Of lines that timed printed: the lowest wall time, the highest peak and the CPU time of the
# fastest run.
best() { awk 'NR == 1 || $1 < t { t = $1; c = $3 } $2 > m { m = $2 } END { print t, m, c }'; }

# Makes $work (given) a fresh directory with the program's files in win/ and drive C in c/, set
# for tolmwin through the environment; removed again when the script ends.
fresh_work() {
    work=$1
    trap 'rm -rf "$work"' EXIT
    rm -rf "$work"
    mkdir -p "$work/win" "$work/c"
    export TOLMWIN_WINDIR=$work/win TOLMWIN_DRIVES="C=$work/c"
    unset DISPLAY WAYLAND_DISPLAY
}
