# Picture checks of a mouse-turned scene for the whole-program tests (sourced by
# tests/e2e/linux_mouse.sh and tests/e2e/wine_saver.sh). Needs xdotool and /usr/bin/convert.

# How much the picture leans like "\" (top left to bottom right): the mean difference of the
# picture and itself moved 4 pixels down and to the right, over the same moved down and to the
# left. Below 1: the glyph columns lean like "\"; about 1: upright (or no columns).
lean_ratio() {  # lean_ratio FILE
  local along across
  along=$(/usr/bin/convert "$1" -colorspace gray \( +clone -roll +4+4 \) -compose difference \
    -composite -format '%[fx:mean]' info:)
  across=$(/usr/bin/convert "$1" -colorspace gray \( +clone -roll -4+4 \) -compose difference \
    -composite -format '%[fx:mean]' info:)
  awk -v a="$along" -v b="$across" 'BEGIN { if (b <= 0) print 1; else printf "%.3f\n", a / b }'
}
ratio_below() { awk -v r="$1" -v m="$2" 'BEGIN { exit !(r < m) }'; }
ratio_between() { awk -v r="$1" -v lo="$2" -v hi="$3" 'BEGIN { exit !(r >= lo && r <= hi) }'; }
scaled() { awk -v r="$1" -v f="$2" 'BEGIN { print r * f }'; }

# The wheel away from the user rolls the view about -z: the camera turns clockwise, so the rain
# turns counter-clockwise on the screen and its columns lean like "\". How far a notch turns it
# depends on the frame rate, so the roll is made in rounds: two notches, a second of turning,
# then the secondary button held down, which stops the spin where it is, and a look. Ends with
# the button still held and ROLLED set to the last lean ratio; true once the columns lean at
# least 7 % more than STILL's, false when they lean the other way or after ten rounds.
roll_with_wheel() {  # roll_with_wheel SHOT_COMMAND FILE STILL
  local shot=$1 file=$2 still=$3 round
  ROLLED=
  for round in $(seq 1 10); do
    xdotool click 4 sleep 0.05 click 4
    sleep 1
    xdotool mousedown 3
    sleep 0.3
    $shot
    ROLLED=$(lean_ratio "$file")
    echo "  round $round: lean ratio $ROLLED"
    ratio_below "$ROLLED" "$(scaled "$still" 0.93)" && return 0
    ratio_below "$ROLLED" "$(scaled "$still" 1.07)" || return 1
    xdotool mouseup 3
  done
  return 1
}
