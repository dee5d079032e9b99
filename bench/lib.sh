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

# Times two commands in turn, A B A B ..., after one warm-up of each: RUNS counted runs each,
# pinned to the processors CPUS when given. The other command is one string split as a shell
# splits words, without a shell; A is the rest of the arguments. Prints each one's wall seconds
# as minimum, median and maximum, its peak MiB over three more runs under GNU time, and the
# ratio A/B pair by pair.
#   turns RUNS CPUS 'B COMMAND' A COMMAND...
turns() {
    python3 - "$@" <<'PY'
import os, shlex, statistics, subprocess, sys, time
runs, cpus, other, mine = int(sys.argv[1]), sys.argv[2], shlex.split(sys.argv[3]), sys.argv[4:]
if cpus:
    os.sched_setaffinity(0, {int(c) for c in cpus.split(",")})
peak = f"/tmp/turns.{os.getpid()}"
quiet = dict(stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
def wall(argv):
    start = time.perf_counter()
    subprocess.run(argv, **quiet)
    return time.perf_counter() - start
def peaks(argv):
    # GNU time reports the command's own peak: a child of this interpreter would start with its.
    found = []
    for _ in range(3):
        subprocess.run(["/usr/bin/time", "-f", "%M", "-o", peak] + argv, **quiet)
        with open(peak) as f:
            found.append(int(f.read().split()[-1]) / 1024)
    return found
rows = [(wall(mine), wall(other)) for _ in range(runs + 1)][1:]
def line(label, values, form):
    values = sorted(values)
    print(f"{label:<12}" + "".join(f"{form.format(v):>12}" for v in
          (values[0], statistics.median_low(values), values[-1])))
line("A wall s", [a for a, _ in rows], "{:.4f}")
line("A peak MiB", peaks(mine), "{:.1f}")
line("B wall s", [b for _, b in rows], "{:.4f}")
line("B peak MiB", peaks(other), "{:.1f}")
line("A/B wall", [a / b for a, b in rows], "{:.4f}")
os.unlink(peak)
PY
}
