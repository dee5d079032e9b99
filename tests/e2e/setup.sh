#!/usr/bin/env bash
# scripts/setup while another package manager holds the lock: it waits and then installs, rather
# than failing at once. apt-get and dpkg-query are stand-ins on PATH; apt-get says what the real
# one says while dpkg's lock is held, twice, then succeeds.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d /tmp/tolm-e2e-setup.XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
mkdir "$work/bin"
cat >"$work/bin/dpkg-query" <<'FAKE'
#!/bin/sh
# Every package is installed but fzf.
for a in "$@"; do last=$a; done
[ "$last" = fzf ] || printf 'install ok installed'
FAKE
cat >"$work/bin/apt-get" <<FAKE
#!/bin/sh
echo "\$*" >>"$work/calls"
if [ "\$(grep -c . "$work/calls")" -le 2 ]; then
    echo "E: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 4242 (unattended-upgr)" >&2
    exit 100
fi
exit 0
FAKE
cat >"$work/bin/id" <<'FAKE'
#!/bin/sh
echo 0
FAKE
chmod +x "$work/bin"/*
out=$(PATH="$work/bin:$PATH" "$root/scripts/setup" test 2>&1) || fail "setup exited $?: $out"
grep -qF "Waiting for another package manager" <<<"$out" || fail "setup did not say it waits: $out"
calls=$(cat "$work/calls")
[ "$(grep -c . <<<"$calls")" -eq 4 ] || fail "apt-get ran other than twice refused, update, install: $calls"
tail -1 <<<"$calls" | grep -qE 'install .*fzf$' || fail "fzf was not installed: $calls"
grep -qvF 'DPkg::Lock::Timeout' <<<"$calls" && fail "apt-get ran without waiting for dpkg's lock: $calls"
# Any other failure is not waited for.
printf '#!/bin/sh\nexit 1\n' >"$work/bin/apt-get"
echo > "$work/calls"
if PATH="$work/bin:$PATH" "$root/scripts/setup" test >/dev/null 2>&1; then
    fail "setup succeeded although apt-get failed"
fi
echo "setup: ok"
