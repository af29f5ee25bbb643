#!/usr/bin/env bash
# "Mouse Control" in the Linux program under Xvfb, driven by xdotool: in -s the wheel rolls the
# scene (the strands lean the way the roll turns them, where a still run's stand upright),
# movements and the two buttons do not end the saver and a key does; with it off a movement of
# more than 4 pixels ends it; under -root the mouse stays the daemon's. The failure messages come
# from the render command's scripted mouse. Screenshots: screenshots/linux-mouse-*.png.
source "$(dirname "$0")/linux_lib.bash"

start_xvfb
# The automatic camera stays still, so only the mouse turns the scene.
write_settings $'Code Rotation=0\nShow Countdown=0\n'

# How much the picture leans like "\" (top left to bottom right): the mean difference of the
# picture and itself moved 4 pixels down and to the right, over the same moved down and to the
# left. Below 1: the glyph columns lean like "\"; about 1: upright (or no columns).
lean_ratio() {
  local along across
  along=$(/usr/bin/convert "$1" -colorspace gray \( +clone -roll +4+4 \) -compose difference \
    -composite -format '%[fx:mean]' info:)
  across=$(/usr/bin/convert "$1" -colorspace gray \( +clone -roll -4+4 \) -compose difference \
    -composite -format '%[fx:mean]' info:)
  awk -v a="$along" -v b="$across" 'BEGIN { if (b <= 0) print 1; else printf "%.3f\n", a / b }'
}
ratio_below() { awk -v r="$1" -v m="$2" 'BEGIN { exit !(r < m) }'; }
ratio_between() { awk -v r="$1" -v lo="$2" -v hi="$3" 'BEGIN { exit !(r >= lo && r <= hi) }'; }

run_full_screen() {  # run_full_screen ARGS...: starts -s, waits for its window; sets pid
  "$SAVER" -s "$@" 2>"$WORK/s.err" &
  pid=$!
  wait_window_named "Screen Saver" >/dev/null
  sleep 3  # the start-up and the first strands
}

echo "== -s with \"Mouse Control\" on: the mouse turns the scene"
xdotool mousemove 500 400
run_full_screen --set "Mouse Control=1"
screenshot linux-mouse-still
still=$(lean_ratio "$SHOTS/linux-mouse-still.png")
check "untouched, the strands stand upright (lean ratio $still)" ratio_between "$still" 0.93 1.07
check "no mouse error at the start" bash -c "! grep -q 'Error' '$WORK/s.err'"

# The wheel away from the user rolls the view about -z: the camera turns clockwise, so the rain
# turns counter-clockwise on the screen. How far a notch turns it depends on the frame rate, so
# the roll is made in rounds: two notches, a second of turning, then the secondary button held,
# which stops the spin where it is, and a look.
rolled=
for round in $(seq 1 10); do
  xdotool click 4 sleep 0.05 click 4
  sleep 1
  xdotool mousedown 3
  sleep 0.3
  screenshot linux-mouse-rolled
  rolled=$(lean_ratio "$SHOTS/linux-mouse-rolled.png")
  echo "  round $round: lean ratio $rolled"
  if ratio_below "$rolled" "$(awk -v s="$still" 'BEGIN { print s * 0.93 }')"; then break; fi
  if ! ratio_below "$rolled" "$(awk -v s="$still" 'BEGIN { print s * 1.07 }')"; then break; fi
  xdotool mouseup 3
done
check "the wheel rolled the rain counter-clockwise (lean ratio $rolled, still $still)" \
  ratio_below "$rolled" "$(awk -v s="$still" 'BEGIN { print s * 0.93 }')"
sleep 1
screenshot linux-mouse-held
held=$(lean_ratio "$SHOTS/linux-mouse-held.png")
check "with the secondary button held the roll stays (lean ratio $held)" \
  ratio_between "$held" "$(awk -v r="$rolled" 'BEGIN { print r - 0.06 }')" \
  "$(awk -v r="$rolled" 'BEGIN { print r + 0.06 }')"
xdotool mouseup 3

xdotool mousemove_relative 200 0 sleep 0.3 mousemove_relative -- -150 120 sleep 0.3 \
  mousemove 100 100 sleep 0.3
check "movements keep the saver running" still_running "$pid"
xdotool click 1 sleep 0.3 click 3 sleep 0.5
check "the primary and secondary buttons keep it running" still_running "$pid"
xdotool key x
wait_exit "$pid" 5; rc=$?
check "a key still ends it with 0 (got $rc)" [ "$rc" = 0 ]

echo "== -s with \"Mouse Control\" off: a movement of more than 4 pixels ends it"
xdotool mousemove 500 400
run_full_screen --set "Mouse Control=0"
xdotool mousemove 503 401
sleep 0.5
check "a movement of 4 pixels keeps it running" still_running "$pid"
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
check "SIGTERM ends -root with 0 (got $rc)" [ "$rc" = 0 ]

echo "== failure messages, from a scripted mouse"
render_with_script() {  # render_with_script NAME SCRIPT: exit code; stderr in $WORK/NAME.err
  printf '%s\n' "$2" > "$WORK/$1.txt"
  "$SAVER" --render "$WORK/$1" --frames 240 --every 240 --size 320x180 \
    --time "2024-05-01 12:00:00" --set "Mouse Control=1" --mouse-script "$WORK/$1.txt" \
    2>"$WORK/$1.err"
  echo $?
}
rc=$(render_with_script device-fails "fail device")
check "a device that cannot be made: \"Couldn't create DInput mouse object\", and the run goes on" \
  bash -c "[ $rc = 0 ] && grep -qx \"Error: Couldn't create DInput mouse object\" '$WORK/device-fails.err'"
rc=$(render_with_script input-fails "fail input")
check "no input system: no box, the run goes on" \
  bash -c "[ $rc = 0 ] && ! grep -q Error '$WORK/input-fails.err'"
rc=$(render_with_script lost $'10 50 0\nlose 20')
check "a mouse lost for good: \"Lost the mouse and couldn't get it back!\", once" \
  bash -c "[ $rc = 0 ] && [ \$(grep -cx \"Error: Lost the mouse and couldn't get it back!\" '$WORK/lost.err') = 1 ]"
rc=$(render_with_script bad $'10 50')
check "a script that cannot be read is refused with 2 (got $rc)" [ "$rc" = 2 ]

finish
