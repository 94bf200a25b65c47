#!/usr/bin/env bash
# The Linux runner against the stand-in application library: arguments in
# order, the plug-ins on the main and on a task window's engine before their
# application starts, the window shown at its first frame, exit code 0. The
# runner loads data/app.so from its own folder, where the real application
# is: a copy of the program runs from a folder whose data/app.so is the
# stand-in.
set -uo pipefail
bin=$1
standin=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/run_checks.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
log="$work/events.log"
mkdir -p "$work/runner/data"
cp "$bin/dravel" "$work/runner/dravel"
cp "$standin" "$work/runner/data/app.so"

DRAVEL_STANDIN_LOG="$log" QT_QPA_PLATFORM=offscreen timeout 60 "$work/runner/dravel" first "second word" --open-task-window
expect_exit 0 $?
plugins="DravelAudioPlayerPlugin,DravelMultiWindowPlugin,DravelWebViewPlugin,DravelSecureStorePlugin"
expect_in_order "$log" \
  "app argc 3 args [first]|[second word]|[--open-task-window]" \
  "app argv terminated 1" \
  "app plugins $plugins" \
  "app view visible 0 title dravel" \
  "app asks for a task window: 1" \
  'app argc 3 args [multi_window]|[1]|[{"kind":"task","taskId":"t-1","demo":false}]' \
  "app plugins $plugins" \
  "app view visible 1"
finish "$log"
