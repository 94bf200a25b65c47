# Shared by the wine tests: a quiet wine on the given prefix, and a private
# Xvfb screen of 2560 x 1600 for the duration of one command.
export WINEPREFIX=$1
export WINEDEBUG=-all
# No prompts for the .NET and HTML runtimes, which the programs never use.
export WINEDLLOVERRIDES="mscoree,mshtml="

# with_screen COMMAND...: runs COMMAND with DISPLAY on a fresh Xvfb; yields
# its exit code.
with_screen() {
  local fdfile pid display rc
  fdfile=$(mktemp)
  Xvfb -displayfd 3 -screen 0 2560x1600x24 -nolisten tcp 3>"$fdfile" >/dev/null 2>&1 &
  pid=$!
  for _ in $(seq 100); do
    display=$(cat "$fdfile")
    [ -n "$display" ] && break
    sleep 0.05
  done
  rm -f "$fdfile"
  if [ -z "$display" ]; then
    kill "$pid" 2>/dev/null
    echo "Xvfb did not start" >&2
    return 99
  fi
  DISPLAY=":$display" "$@"
  rc=$?
  # Every wine process of this screen (the desktop's too) ends before the
  # screen does, so the next test starts on a clean wine server.
  DISPLAY=":$display" timeout 60 wineserver -w
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  return $rc
}
