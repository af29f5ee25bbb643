#!/usr/bin/env bash
# The Linux program against faults from outside, under an Xvfb of its own: its window destroyed
# by another client, and the signals a terminal or a pipe sends.
source "$(dirname "$0")/linux_lib.bash"

write_settings
start_xvfb || exit 1

echo "== a window destroyed by another client"
# destroy_and_wait NAME WINDOW PID: destroys WINDOW as another client would and waits for the
# saver to end by itself. A sanitizer build on a loaded machine takes its time over the last
# frame and the teardown, so the bound is generous; the time it took is printed.
destroy_and_wait() {
  local started ended
  check "$1: another client destroys its window" xdotool windowclose "$2"
  started=$(date +%s%N)
  wait_exit_tenths "$3" 100; rc=$?
  ended=$(date +%s%N)
  check "$1 whose window is destroyed ends by itself with 0 (got $rc after $(( (ended - started) / 1000000 )) ms)" \
    [ "$rc" = 0 ]
}

"$SAVER" -window 2>"$WORK/window.err" &
pid=$!
window=$(wait_window_named "Sorvane 3D")
check "-window made its window" [ -n "$window" ]
check "... and draws into it" wait_for_share linux-faults-window 1024x768+0+0 "$BACKGROUND_HEX" 0.8
destroy_and_wait -window "$window" "$pid"

"$SAVER" -s 2>"$WORK/s.err" &
pid=$!
window=$(wait_window_named "Screen Saver")
check "-s made its window" [ -n "$window" ]
sleep 0.5
destroy_and_wait -s "$window" "$pid"

echo "== signals"
for signal in HUP QUIT TERM INT; do
  "$SAVER" -window 2>"$WORK/signal.err" &
  pid=$!
  wait_window_named "Sorvane 3D" >/dev/null
  sleep 0.3
  kill -"$signal" "$pid"
  wait_exit_tenths "$pid" 50; rc=$?
  check "SIG$signal ends the saver with 0 (got $rc)" [ "$rc" = 0 ]
  [ "$rc" = 0 ] || sed 's/^/  stderr: /' "$WORK/signal.err"
done

"$SAVER" -window 2>"$WORK/pipe.err" &
pid=$!
wait_window_named "Sorvane 3D" >/dev/null
kill -PIPE "$pid"
sleep 0.5
check "SIGPIPE is ignored" still_running "$pid"
kill -TERM "$pid"
wait_exit_tenths "$pid" 50; rc=$?
check "... and SIGTERM still ends it with 0 (got $rc)" [ "$rc" = 0 ]

finish
