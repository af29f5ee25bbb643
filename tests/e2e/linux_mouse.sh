#!/usr/bin/env bash
# "Mouse Control" in the Linux program under Xvfb, driven by xdotool: in -s the wheel rolls the
# scene (the strands lean the way the roll turns them, where a still run's stand upright),
# movements and the two buttons do not end the saver and a key does; with it off a movement of
# more than 4 pixels ends it, the first one measured from where the pointer was at the start;
# under -root the mouse stays the daemon's. The failure messages come from the render command's
# scripted mouse. Screenshots: screenshots/linux-mouse-*.png.
source "$(dirname "$0")/linux_lib.bash"
source "$(dirname "$0")/mouse_checks.bash"

start_xvfb || exit 1
# The automatic camera stays still, so only the mouse turns the scene.
write_settings $'Code Rotation=0\nShow Countdown=0\n'

run_full_screen() {  # run_full_screen ARGS...: starts -s, waits for its window; sets pid
  "$SAVER" -s "$@" 2>"$WORK/s.err" &
  pid=$!
  if ! wait_window_named "Screen Saver" >/dev/null; then
    echo "  no \"Screen Saver\" window; the saver said: $(cat "$WORK/s.err")"
  fi
  sleep 3  # the start-up and the first strands
}

echo "== -s with \"Mouse Control\" on: the mouse turns the scene"
xdotool mousemove 500 400
# Upright columns lean neither way (1), whatever the rain; more of it makes the measures surer.
run_full_screen --set "Mouse Control=1"
sleep 2
screenshot linux-mouse-still
still=$(lean_ratio "$SHOTS/linux-mouse-still.png")
check "untouched, the strands stand upright (lean ratio $still)" ratio_between "$still" 0.9 1.1
check "no mouse error at the start (said: \"$(tr '\n' ' ' < "$WORK/s.err")\")" \
  bash -c "! grep -q 'Error' '$WORK/s.err'"

shoot_rolled() { screenshot linux-mouse-rolled; }
turn_in_rounds wheel_away shoot_rolled "$SHOTS/linux-mouse-rolled.png" lean_ratio 1
rolled=$TURNED
check "the wheel rolled the rain counter-clockwise (lean ratio $rolled, still $still)" \
  ratio_below "$rolled" 0.93
sleep 1
screenshot linux-mouse-held
held=$(lean_ratio "$SHOTS/linux-mouse-held.png")
# The lean measure drifts as more rain fills the screen, so ask only that the view stays nearer
# the roll than upright (1), where the primary button or the idle glide would bring it back.
# A sanitizer build draws too few frames a second for the measure to settle; the button's rule
# itself is held by the MouseStep table.
if grep -q '^SORVANE_SANITIZE:BOOL=ON' "$SORVANE_BUILD_DIR/CMakeCache.txt" 2>/dev/null; then
  echo "skipped in a sanitizer build: the held roll's lean ($held, rolled $rolled)"
else
  check "with the secondary button held the roll stays (lean ratio $held, rolled $rolled)" \
    ratio_below "$held" "$(awk -v r="$rolled" 'BEGIN { print (r + 1) / 2 }')"
fi
xdotool mouseup 3

xdotool mousemove_relative 200 0 sleep 0.3 mousemove_relative -- -150 120 sleep 0.3 \
  mousemove 100 100 sleep 0.3
check "movements keep the saver running" still_running "$pid"
xdotool click 1 sleep 0.3 click 3 sleep 0.5
check "the primary and secondary buttons keep it running" still_running "$pid"
xdotool key x
wait_exit "$pid" 5; rc=$?
check "a key still ends it with 0 (got $rc)" [ "$rc" = 0 ]

xdotool mousemove 512 200  # where mouse_down takes the pointer back to
run_full_screen --set "Mouse Control=1"
sleep 3  # upright columns do not converge either (1)
shoot_pitched() { screenshot linux-mouse-pitched; }
turn_in_rounds mouse_down shoot_pitched "$SHOTS/linux-mouse-pitched.png" converge_ratio 1
check "moving the mouse down turned the view down (convergence $TURNED)" ratio_below "$TURNED" 0.93
xdotool mouseup 3 key x
wait_exit "$pid" 5; rc=$?
check "a key ends it with 0 (got $rc)" [ "$rc" = 0 ]

echo "== -s with \"Mouse Control\" off: a movement of more than 4 pixels ends it, the first one too"
xdotool mousemove 500 400
run_full_screen --set "Mouse Control=0"
xdotool mousemove 801 400
wait_exit "$pid" 5; rc=$?
check "a single 300-pixel first movement ends it with 0 (got $rc)" [ "$rc" = 0 ]

xdotool mousemove 500 400
run_full_screen --set "Mouse Control=0"
xdotool mousemove 501 401
sleep 0.5
check "a first nudge of 2 pixels keeps it running" still_running "$pid"
xdotool mousemove 503 402
sleep 0.5
check "a movement of 3 pixels more (4 from the start) keeps it running" still_running "$pid"
xdotool mousemove 520 410
wait_exit "$pid" 5; rc=$?
check "a movement of more than 4 pixels ends it with 0 (got $rc)" [ "$rc" = 0 ]

echo "== -root: the daemon owns the mouse"
"$SAVER" -root --set "Mouse Control=1" 2>"$WORK/root.err" &
pid=$!
sleep 3
xdotool mousemove_relative 100 0 sleep 0.3 click 1
sleep 0.5
check "-root with \"Mouse Control\" neither opens the mouse nor reports it" \
  bash -c "! grep -q 'mouse' '$WORK/root.err'"
check "... and input does not end it" still_running "$pid"
kill -TERM "$pid"
wait_exit "$pid" 5; rc=$?
check "SIGTERM ends -root by the signal (got $rc)" [ "$rc" = 143 ]

echo "== failure messages, from a scripted mouse"
render_with_script() {  # render_with_script NAME SCRIPT: exit code; stderr in $WORK/NAME.err
  printf '%s\n' "$2" > "$WORK/$1.txt"
  "$SAVER" --render "$WORK/$1" --frames 240 --every 240 --size 320x180 \
    --time "2024-05-01 12:00:00" --set "Mouse Control=1" --mouse-script "$WORK/$1.txt" \
    2>"$WORK/$1.err"
  echo $?
}
# times_said FILE LINE: how many lines of FILE are exactly LINE.
times_said() { grep -cxF -- "$2" "$1" || true; }
rc=$(render_with_script device-fails "fail device")
said=$(times_said "$WORK/device-fails.err" "Error: Couldn't create DInput mouse object")
check "a device that cannot be made: \"Couldn't create DInput mouse object\", the run goes on" \
  [ "$rc" = 0 -a "$said" = 1 ]
rc=$(render_with_script input-fails "fail input")
check "no input system: no box (nothing on standard error), the run goes on" \
  [ "$rc" = 0 -a ! -s "$WORK/input-fails.err" ]
rc=$(render_with_script lost $'10 50 0\nlose 20')
said=$(times_said "$WORK/lost.err" "Error: Lost the mouse and couldn't get it back!")
check "a mouse lost for good: \"Lost the mouse and couldn't get it back!\", once" \
  [ "$rc" = 0 -a "$said" = 1 ]
rc=$(render_with_script bad $'10 50')
check "a script that cannot be read is refused with 2 (got $rc)" [ "$rc" = 2 ]

finish
