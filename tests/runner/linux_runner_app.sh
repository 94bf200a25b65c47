#!/usr/bin/env bash
# The Linux runner starting the real application (its data/app.so) offscreen,
# signed out, with the built-in server out of reach: the root view draws its
# frames in the runner's window, and a termination request closes that window
# as its user would, ending the program with exit code 0. Run inside a D-Bus
# session with an unlocked keyring, as the whole suite is.
set -uo pipefail
bin=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/run_checks.sh"
work=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null; rm -rf "$work"' EXIT
out="$work/output.log"

# A device of its own: no stored session, settings or UI scale.
XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache" \
  QT_QPA_PLATFORM=offscreen "$bin/dravel" >"$out" 2>&1 &
pid=$!

# The frame-timing log watches the root view: its line means the root view
# was built in the engine's view and drawn.
for _ in $(seq 300); do
  grep -q -F "PERF frames" "$out" && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
kill -TERM "$pid" 2>/dev/null
# The close must end the program on its own, well before the test's timeout.
expect_ended "$pid" 10 0 "still running 10 s after the termination request"
pid=
expect_in_order "$out" "PERF frames"
expect_absent "$out" "cannot start"
finish "$out"
