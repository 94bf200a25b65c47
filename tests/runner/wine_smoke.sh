#!/usr/bin/env bash
# dravel.exe under wine against the stand-ins of the embedding library, the
# plug-ins and the application library; one scenario per call.
set -uo pipefail
bin=$1
prefix=$2
scenario=$3
here=$(cd "$(dirname "$0")" && pwd)
. "$here/run_checks.sh"
. "$here/wine_env.sh" "$prefix"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
log="$work/events.log"
: >"$log"
# The prefix maps Z: to the Linux root.
export DRAVEL_STANDIN_LOG="Z:$log"
plugins="DravelAudioPlayerPlugin,DravelMultiWindowPlugin,DravelWebViewPlugin,DravelSecureStorePlugin"

run() {
  (cd "$bin" && with_screen timeout 90 wine "$@")
}

registrations() {
  local engine=$1
  echo "plugin DravelAudioPlayerPlugin: engine $engine registrar DravelAudioPlayerPlugin"
  echo "plugin DravelMultiWindowPlugin: engine $engine registrar DravelMultiWindowPlugin"
  echo "plugin DravelWebViewPlugin: engine $engine registrar DravelWebViewPlugin"
  echo "plugin DravelSecureStorePlugin: engine $engine registrar DravelSecureStorePlugin"
}

case "$scenario" in
  unit)
    run runner_unit_tests.exe
    rc=$?
    expect_exit 0 $rc
    ;;
  arguments)
    DRAVEL_STANDIN_SCRIPT=close run dravel.exe
    expect_exit 0 $?
    DRAVEL_STANDIN_SCRIPT=close run dravel.exe first "second word"
    expect_exit 0 $?
    expect_in_order "$log" \
      "engine 1 project assets data\\engine_assets icu data\\icudtl.dat app data\\app.so" \
      "app argc 0 args " "app argv terminated 1" \
      "app argc 2 args [first]|[second word]" "app argv terminated 1"
    ;;
  plugins)
    DRAVEL_STANDIN_SCRIPT=closetask,close run dravel.exe --open-task-window
    expect_exit 0 $?
    mapfile -t main < <(registrations 1)
    mapfile -t task < <(registrations 2)
    expect_in_order "$log" "${main[@]}" "window-created callback set" "engine 1 start" \
      "app plugins $plugins" "task window 1 created engine 2" "${task[@]}" "app asks for a task window: 1" \
      "engine 2 start" 'app argc 3 args [multi_window]|[1]|[{"kind":"task","taskId":"t-1","demo":false}]' \
      "app plugins $plugins" "step closetask" "task window closed" "engine 2 controller released" \
      "after task close main window alive 1" "step close" "engine 1 controller released quit pending 0"
    ;;
  first-frame)
    DRAVEL_STANDIN_FRAME_DELAY_MS=300 DRAVEL_STANDIN_SCRIPT=close run dravel.exe
    expect_exit 0 $?
    expect_in_order "$log" "engine 1 redraw" "engine 1 frame pending host visible 0" \
      "engine 1 first frame host visible 0" "engine 1 after frame host visible 1" \
      "engine 1 controller released quit pending 0"
    ;;
  messages)
    DRAVEL_STANDIN_DPI=144 DRAVEL_STANDIN_SCRIPT=geometry,probe,font,hookfont,dpi,close run dravel.exe
    expect_exit 0 $?
    expect_in_order "$log" "dpi asked 144" "step geometry" "geometry host 15,15 1920x1080" \
      "step probe" "probe answer 16962" \
      "step font" "engine 1 fonts reloaded" \
      "step hookfont" "engine 1 hook took font change" "hook font answer 7" \
      "step dpi" "geometry host 100,60 1700x1000" "engine 1 controller released quit pending 0"
    # The hook that took the font change leaves nothing to the runner.
    sed -n '/step hookfont/,/step dpi/p' "$log" >"$work/hookfont.log"
    expect_absent "$work/hookfont.log" "fonts reloaded"
    # The view follows the client area, before and after the DPI change.
    while read -r geometry; do
      client=$(sed -E 's/.* client ([0-9]+x[0-9]+) .*/\1/' <<<"$geometry")
      view=$(sed -E 's/.* view ([0-9]+x[0-9]+)$/\1/' <<<"$geometry")
      [ "$client" = "$view" ] || fail "view $view does not fill the client area $client"
    done < <(grep '^geometry host' "$log")
    grep -q "^geometry host 100,60 1700x1000" "$log" || fail "the suggested rectangle was not applied"
    ;;
  no-view)
    DRAVEL_STANDIN_FAIL_VIEW=1 run dravel.exe
    expect_exit 1 $?
    expect_in_order "$log" "create controller" "controller refused"
    expect_absent "$log" "first frame"
    expect_absent "$log" "plugin "
    ;;
  *)
    fail "unknown scenario $scenario"
    ;;
esac
finish "$log"
