#!/usr/bin/env bash
# The Linux runner started with a task window's arguments: the application
# starts the task window in the engine's view instead of refusing it; with no
# main window to answer its hellos the window closes itself, and that close
# ends the program with exit code 0, well before the test's timeout.
set -uo pipefail
bin=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/run_checks.sh"
work=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null; rm -rf "$work"' EXIT
out="$work/output.log"

XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache" \
  QT_QPA_PLATFORM=offscreen "$bin/dravel" multi_window task-1 '{"kind":"task","taskId":"t1","demo":false}' \
  >"$out" 2>&1 &
pid=$!
expect_ended "$pid" 20 0 "still running 20 s after a task window without its main window started"
pid=
expect_absent "$out" "cannot start"
expect_absent "$out" "todavía no están disponibles"
finish "$out"
