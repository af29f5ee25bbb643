# Picture checks of a mouse-turned scene for the whole-program tests (sourced by
# tests/e2e/linux_mouse.sh and tests/e2e/wine_saver.sh). Needs xdotool and /usr/bin/convert.

# How much the picture leans like "\" (top left to bottom right): the mean difference of the
# picture and itself moved 4 pixels down and to the right, over the same moved down and to the
# left. Below 1: the glyph columns lean like "\"; about 1: upright; "blank" for a picture of one
# colour (which no check takes for either).
lean_ratio() {  # lean_ratio FILE [GEOMETRY]: of the whole picture, or of that part of it
  local along across crop=(-crop "${2:-100%x100%+0+0}" +repage)
  along=$(/usr/bin/convert "$1" "${crop[@]}" -colorspace gray \( +clone -roll +4+4 \) \
    -compose difference -composite -format '%[fx:mean]' info:)
  across=$(/usr/bin/convert "$1" "${crop[@]}" -colorspace gray \( +clone -roll -4+4 \) \
    -compose difference -composite -format '%[fx:mean]' info:)
  awk -v a="$along" -v b="$across" \
    'BEGIN { if (b <= 0) print "blank"; else printf "%.3f\n", a / b }'
}

# How much the columns converge downwards, as they do when the view looks down: the left half's
# lean ratio over the right half's (the left half leans like "\", the right like "/"). About 1
# for upright columns, whatever the roll.
converge_ratio() {  # converge_ratio FILE
  local left right
  left=$(lean_ratio "$1" 50%x100%+0+0)
  right=$(lean_ratio "$1" 50%x100%+"$(/usr/bin/identify -format '%[fx:int(w/2)]' "$1")"+0)
  if [ "$left" = blank ] || [ "$right" = blank ]; then echo blank; return; fi
  awk -v l="$left" -v r="$right" 'BEGIN { if (r <= 0) print "blank"; else printf "%.3f\n", l / r }'
}
ratio_below() { [ "$1" != blank ] && awk -v r="$1" -v m="$2" 'BEGIN { exit !(r < m) }'; }
ratio_between() {
  [ "$1" != blank ] && awk -v r="$1" -v lo="$2" -v hi="$3" 'BEGIN { exit !(r >= lo && r <= hi) }'
}
scaled() { awk -v r="$1" -v f="$2" 'BEGIN { print r * f }'; }

# Turns the scene in rounds until MEASURE of the picture falls 7 % below BASE: TURN (a command
# that lets go of the secondary button and gives the mouse input), a second of turning, then the
# secondary button held down, which stops the spin where it is, and a look through SHOT, which
# writes FILE. How far a round turns depends on the frame rate, hence the rounds. Ends with the
# button still held and TURNED set to the last measure; false when the measure rises 10 % above
# BASE instead (the wrong way) or after ten rounds.
turn_in_rounds() {  # turn_in_rounds TURN SHOT FILE MEASURE BASE
  local turn=$1 shot=$2 file=$3 measure=$4 base=$5 round
  TURNED=
  for round in $(seq 1 10); do
    $turn
    sleep 1
    xdotool mousedown 3
    sleep 0.3
    $shot
    TURNED=$($measure "$file")
    echo "  round $round: $measure $TURNED"
    ratio_below "$TURNED" "$(scaled "$base" 0.93)" && return 0
    ratio_below "$TURNED" "$(scaled "$base" 1.1)" || return 1
  done
  return 1
}

# The wheel away from the user rolls the view about -z: the camera turns clockwise, so the rain
# turns counter-clockwise on the screen and its columns lean like "\" (lean_ratio falls).
wheel_away() { xdotool mouseup 3 click 4 sleep 0.05 click 4; }
# The mouse moved towards the user turns the view about -x: the camera looks down and the
# columns converge downwards (converge_ratio falls). The pointer goes back up to (512, 200) first,
# while the held button keeps the view where it is (Wine counts the cursor's moves, which stop
# at the screen's edge); before the first round it must already be there.
mouse_down() {
  xdotool mousemove 512 200 sleep 0.2 mouseup 3 sleep 0.1 mousemove_relative 0 200 sleep 0.05 \
    mousemove_relative 0 200
}
