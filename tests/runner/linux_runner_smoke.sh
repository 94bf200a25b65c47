#!/usr/bin/env bash
# The Linux runner against the stand-in application library: arguments in
# order, the plug-ins on the main and on a task window's engine before their
# application starts, the window shown at its first frame, exit code 0.
set -uo pipefail
bin=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/run_checks.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
log="$work/events.log"

DRAVEL_STANDIN_LOG="$log" QT_QPA_PLATFORM=offscreen timeout 60 "$bin/dravel" first "second word" --open-task-window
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
