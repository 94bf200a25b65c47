#!/usr/bin/env bash
# Test fixture: a fresh wine prefix for this test run (setup), and the wine
# server of that prefix stopped afterwards (cleanup).
set -euo pipefail
action=$1
prefix=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/wine_env.sh" "$prefix"
case "$action" in
  setup)
    wineserver -k 2>/dev/null || true
    rm -rf "$prefix"
    mkdir -p "$(dirname "$prefix")"
    log=$(mktemp)
    trap 'rm -f "$log"' EXIT
    # A boot that fails says why and is tried once more, on a stopped
    # server and an empty prefix: once it failed at once, with nothing shown.
    for attempt in 1 2; do
      if timeout 240 wineboot -i >"$log" 2>&1 && timeout 60 wineserver -w && [ -f "$prefix/system.reg" ]; then
        exit 0
      fi
      echo "wine prefix set-up, attempt $attempt, failed:" >&2
      cat "$log" >&2
      wineserver -k 2>/dev/null || true
      timeout 60 wineserver -w 2>/dev/null || true
      rm -rf "$prefix"
    done
    exit 1
    ;;
  cleanup)
    wineserver -k 2>/dev/null || true
    ;;
esac
