#!/usr/bin/env bash
# The Linux runner with the application signed in against the local workspace
# server on loopback: a copy of the runner loads the application library of
# this test (the real start with the server's origin, driven as its user
# would: sign in with the sample account, a Ctrl+click on a task), the hub
# opens the task's window through the multi-window plug-in, the window shows
# titled with its task, closes, the modules beside data/app.so are loaded
# after the first frame, and the main window's close ends the program
# with exit code 0. Run inside a D-Bus session with an unlocked keyring, as the
# whole suite is.
set -uo pipefail
bin=$1
app=$2
server_program=$3
here=$(cd "$(dirname "$0")" && pwd)
. "$here/run_checks.sh"
work=$(mktemp -d)
pid=
server=
trap '[ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null; [ -n "$server" ] && kill "$server" 2>/dev/null; rm -rf "$work"' EXIT
out="$work/output.log"

"$server_program" --port 0 --print-port --account "ana@example.com:secreto:Ana" >"$work/port" 2>"$work/server.log" &
server=$!
for _ in $(seq 100); do
  [ -s "$work/port" ] && break
  sleep 0.1
done
port=$(head -n 1 "$work/port")
[ -n "$port" ] || { fail "the local workspace server did not start"; finish "$work/server.log"; }

# The runner finds its application in data/ beside itself.
mkdir -p "$work/runner/data"
cp "$bin/dravel" "$work/runner/dravel"
ln -s "$app" "$work/runner/data/app.so"
# With the modules the application loads after its first frame.
for module in "$bin"/data/*.so; do
  [ "$(basename "$module")" = app.so ] || ln -s "$module" "$work/runner/data/"
done

XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache" \
  DRAVEL_TEST_ORIGIN="http://127.0.0.1:$port" QT_QPA_PLATFORM=offscreen "$work/runner/dravel" >"$out" 2>&1 &
pid=$!
expect_ended "$pid" 120 0 "still running after 120 s"
pid=
expect_in_order "$out" "signed in as ana@example.com" "task window shown: " "task window closed" \
  "PERF module editor_web_view loaded" "modules loaded"
expect_absent "$out" "FAILED"
expect_absent "$out" "cannot start"
finish "$out"
