# Shared by the runner's smoke tests: checks on the stand-ins' event log.
# Sourced; every failed check is reported and makes the test fail at the end.
failures=0

fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}

# The lines holding each text appear in this order (each after the previous).
expect_in_order() {
  local log=$1 after=0 line
  shift
  for text in "$@"; do
    line=$(tail -n +"$((after + 1))" "$log" | grep -n -F -m1 -- "$text" | cut -d: -f1)
    if [ -z "$line" ]; then
      fail "'$text' missing after line $after of $log"
      return
    fi
    after=$((after + line))
  done
}

expect_absent() {
  local log=$1 text=$2
  if grep -q -F -- "$text" "$log"; then fail "'$text' should not be in $log"; fi
}

expect_exit() {
  local want=$1 got=$2
  [ "$want" = "$got" ] || fail "exit code $got, expected $want"
}

# Waits up to SECONDS for the program PID to end; then checks it ended with
# exit code WANT (a program still running fails with WHAT).
expect_ended() {
  local pid=$1 seconds=$2 want=$3 what=$4
  for _ in $(seq "$((seconds * 10))"); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then
    fail "$what"
    return
  fi
  wait "$pid"
  expect_exit "$want" $?
}

finish() {
  if [ "$failures" -ne 0 ]; then
    echo "--- event log ---" >&2
    cat "$1" >&2
    exit 1
  fi
}
