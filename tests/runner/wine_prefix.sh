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
    timeout 240 wineboot -i >/dev/null 2>&1
    timeout 60 wineserver -w
    test -f "$prefix/system.reg"
    ;;
  cleanup)
    wineserver -k 2>/dev/null || true
    ;;
esac
