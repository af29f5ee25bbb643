#!/usr/bin/env bash
# The render command: PNG frames of the right number, names and size, drawn offscreen with no X
# server, in the settings' colours, the same for the same options; a picture folder as a Mac
# leaves it shows its pictures, a phone's portrait upright. Screenshots:
# screenshots/linux-render-*.png.
here=$(cd "$(dirname "$0")" && pwd)  # before the test changes folder
source "$here/linux_lib.bash"

unset DISPLAY
# The picture folder is entered while the settings load; a relative output folder must not move.
mkdir -p "$WORK/pictures" "$WORK/run"
write_settings "Picture Path=$WORK/pictures/
"
cd "$WORK/run"

echo "== frames K, 2K, ... of the right size"
"$SAVER" --render out --frames 90 --every 30 --size 320x180 --seed 3 \
  --time "2024-03-01 12:00:00" 2>"$WORK/render.err"
rc=$?
check "the render command succeeds without a display (got $rc)" [ "$rc" = 0 ]
check "the frames land in the folder named from where it started" [ -d "$WORK/run/out" ]
names=$(cd "$WORK/run/out" 2>/dev/null && ls | tr '\n' ' ')
check "every 30th frame is written, named by its number (got: $names)" \
  [ "$names" = "frame-00030.png frame-00060.png frame-00090.png " ]
for f in "$WORK"/run/out/*.png; do
  size=$(/usr/bin/identify -format '%wx%h' "$f")
  check "$(basename "$f") is 320x180 (got $size)" [ "$size" = 320x180 ]
done
cp "$WORK/run/out/frame-00090.png" "$SHOTS/linux-render-frame-90.png"
check "frame 90 is mostly the background" \
  share_at_least "$WORK/run/out/frame-00090.png" 320x180+0+0 "$BACKGROUND_HEX" 0.6
check "... with the rain and the overlays on it" \
  share_at_most "$WORK/run/out/frame-00090.png" 320x180+0+0 "$BACKGROUND_HEX" 0.995

echo "== the start-up frames show only the background"
"$SAVER" --render start --frames 6 --size 64x48 2>"$WORK/start.err"
check "six frames, numbered from 1" [ "$(ls "$WORK/run/start" | wc -l)" = 6 ]
check "frame-00001.png is the first" [ -f "$WORK/run/start/frame-00001.png" ]
check "frame 6 is all background" \
  share_at_least "$WORK/run/start/frame-00006.png" 64x48+0+0 "$BACKGROUND_HEX" 1.0

echo "== the same options give the same frames; another seed others"
"$SAVER" --render again --frames 90 --every 30 --size 320x180 --seed 3 \
  --time "2024-03-01 12:00:00" 2>>"$WORK/render.err"
check "a second run is identical" cmp -s "$WORK/run/out/frame-00090.png" "$WORK/run/again/frame-00090.png"
"$SAVER" --render other --frames 90 --every 90 --size 320x180 --seed 4 \
  --time "2024-03-01 12:00:00" 2>>"$WORK/render.err"
differs() { ! cmp -s "$1" "$2"; }
check "another seed differs" differs "$WORK/run/out/frame-00090.png" "$WORK/run/other/frame-00090.png"

echo "== llvmpipe's thread count leaves every pixel within 2 levels (1920x1080, defaults)"
# 1 thread against the counts the saver chooses; the frames at 1/30 s are past the ramp.
for t in 1 2 4 16; do
  LP_NUM_THREADS=$t "$SAVER" --render "threads-$t" --frames 150 --every 150 --size 1920x1080 \
    --seed 5 --time "2024-03-01 12:00:00" 2>>"$WORK/render.err"
done
peak_difference() {  # the largest difference of any channel of any pixel, in levels of 255
  /usr/bin/compare -metric PAE "$1" "$2" null: 2>&1 | sed 's/.*(\(.*\))/\1/' |
    awk '{printf "%d", $1 * 255 + 0.5}'
}
for t in 2 4 16; do
  d=$(peak_difference "$WORK/run/threads-1/frame-00150.png" "$WORK/run/threads-$t/frame-00150.png")
  check "$t threads against 1: at most 2 levels (got ${d:-nothing})" test "${d:-999}" -le 2
done

echo "== command-line settings override the file"
"$SAVER" --render green --frames 3 --every 3 --size 32x32 --set BGCR=0 --set BGCG=255 \
  --set BGCB=0 2>>"$WORK/render.err"
check "the overridden background is drawn" \
  share_at_least "$WORK/run/green/frame-00003.png" 32x32+0+0 "#00FF00" 1.0

echo "== --fps: the frame rate in the lower left corner, in the highlight colour"
fps_frames() {  # fps_frames FOLDER [--fps]
  "$SAVER" --render "$1" --frames 30 --every 30 --size 640x360 --set "Show Countdown=0" \
    --highlight '#ffff00' "${@:2}" 2>>"$WORK/render.err"
}
fps_frames no-fps
fps_frames fps --fps
cp "$WORK/run/fps/frame-00030.png" "$SHOTS/linux-render-fps.png"
corner_green() {  # corner_green FRAME: the share of bright green (text, not the background)
  /usr/bin/convert "$1" -crop 100x20+0+338 +repage "$WORK/corner.png"
  green_share "$WORK/corner.png" 0.5
}
with=$(corner_green "$WORK/run/fps/frame-00030.png")
without=$(corner_green "$WORK/run/no-fps/frame-00030.png")
echo "  share of text in the corner: $with with --fps, $without without"
check "the corner shows the read-out" awk -v s="$with" 'BEGIN { exit !(s >= 0.01) }'
check "... and nothing without --fps" awk -v s="$without" 'BEGIN { exit !(s == 0) }'

echo "== a folder copied from a Mac: the ._ sidecars are no pictures, a 1200 x 3 strip is one, a"
echo "   portrait photo tagged to be turned shows upright"
# tests/fixtures/pictures/mac-copy: a blue photo, a red strip and a portrait stored on its side
# (cyan left, white right, Exif orientation 6: cyan above white once turned), each beside its
# sidecar. Each seed picks one of the three; a sidecar or a refused strip would put "Error
# loading picture file!" on screen from the start, in the highlight colour, and leave the show
# without picture colours.
mac_copy=$here/../fixtures/pictures/mac-copy/
share_where() {  # share_where FX FRAME...: the share of pixels where FX holds in every frame
  local frames=() f
  for f in "${@:2}"; do frames+=("(" "$f" -fx "$1" ")"); done
  /usr/bin/convert "${frames[@]}" -evaluate-sequence min -format '%[fx:mean]' info:
}
# centre_where FX FRAME: the mean x and y (0..1 of the frame's width and height) of the pixels
# where FX holds.
centre_where() {
  local share x y
  share=$(share_where "$1" "$2")
  x=$(/usr/bin/convert "$2" -fx "($1)*i/w" -format '%[fx:mean]' info:)
  y=$(/usr/bin/convert "$2" -fx "($1)*j/h" -format '%[fx:mean]' info:)
  awk -v s="$share" -v x="$x" -v y="$y" 'BEGIN { printf "%.3f %.3f\n", x / s, y / s }'
}
yellow='r>0.7&&g>0.7&&b<0.5'
red='r>0.8&&g<0.3&&b<0.3'
blue='b>0.8&&r<0.3&&g<0.3'
cyan='g>0.8&&b>0.8&&r<0.3'
white='r>0.85&&g>0.85&&b>0.85'
shown=""
both=0          # frames of the portrait's show with both its colours on screen
upright=0       # ... of which show the cyan above the white, not beside it
portrait_shot=""
for seed in 1 2 3 4 5 6; do
  out="$WORK/run/mac-$seed"
  "$SAVER" --render "mac-$seed" --frames 540 --every 10 --step 0.1 --size 320x180 --seed "$seed" \
    --time "2024-03-01 12:00:00" --set "Show My Pics=1" --set "Show Only My Pics=1" \
    --set "Picture Path=$mac_copy" --set "Show Countdown=0" --highlight '#ffff00' \
    2>>"$WORK/render.err"
  # The rain's leading glyphs move on; a message stays where it is.
  steady=$(share_where "$yellow" "$out/frame-00120.png" "$out/frame-00150.png" "$out/frame-00180.png")
  check "seed $seed: no message on screen at 12, 15 and 18 s (steady highlight share $steady)" \
    awk -v s="$steady" 'BEGIN { exit !(s == 0) }'
  r=$(share_where "$red" "$out/frame-00360.png")
  b=$(share_where "$blue" "$out/frame-00360.png")
  c=$(share_where "$cyan" "$out/frame-00360.png")
  echo "  seed $seed at 36 s: share of the strip's red $r, the photo's blue $b, the portrait's cyan $c"
  check "seed $seed: the picture's colours show" \
    awk -v r="$r" -v b="$b" -v c="$c" 'BEGIN { exit !(r >= 0.001 || b >= 0.01 || c >= 0.01) }'
  awk -v r="$r" 'BEGIN { exit !(r >= 0.001) }' && shown="$shown strip"
  awk -v b="$b" 'BEGIN { exit !(b >= 0.01) }' && shown="$shown photo"
  awk -v c="$c" 'BEGIN { exit !(c >= 0.01) }' || continue
  shown="$shown portrait"
  # The show pans over the picture, which is taller than the view: where both halves are in
  # sight, the cyan is above the white. On its side the two would stand side by side.
  for f in "$out"/frame-00[345]?0.png; do
    awk -v c="$(share_where "$cyan" "$f")" -v w="$(share_where "$white" "$f")" \
      'BEGIN { exit !(c >= 0.003 && w >= 0.003) }' || continue
    read -r cx cy <<<"$(centre_where "$cyan" "$f")"
    read -r wx wy <<<"$(centre_where "$white" "$f")"
    echo "  seed $seed $(basename "$f"): cyan's centre ($cx, $cy), white's ($wx, $wy)"
    both=$((both + 1))
    awk -v cx="$cx" -v cy="$cy" -v wx="$wx" -v wy="$wy" \
      'BEGIN { dx = wx - cx; if (dx < 0) dx = -dx; exit !(wy - cy >= 0.1 && dx <= 0.1) }' &&
      upright=$((upright + 1)) && portrait_shot=${portrait_shot:-$f}
  done
done
cp "$WORK/run/mac-1/frame-00360.png" "$SHOTS/linux-render-thin-picture.png"
[ -n "${portrait_shot:-}" ] && cp "$portrait_shot" "$SHOTS/linux-render-portrait.png"
check "the strip, the photo and the portrait each showed in some run (got:$shown)" \
  bash -c '[[ "$1" == *strip* && "$1" == *photo* && "$1" == *portrait* ]]' _ "$shown"
check "the portrait's two halves were in sight together (in $both frames)" [ "$both" -ge 1 ]
check "... and in each the cyan top stood above the white bottom ($upright of $both)" \
  [ "$upright" = "$both" ]

echo "== --monitors: a layout drawn a scene a monitor, the same every time"
# A landscape monitor and a portrait one right of it, the portrait one marked primary: 280 rows
# under the landscape one are no monitor's.
layout=(--monitors 640x360+0+0,*360x640+640+0 --monitor-mode each --clock --no-countdown
  --no-pictures --frames 150 --every 150 --step 0.1 --seed 9 --time "2027-01-01 12:34:56")
"$SAVER" --render layout1 "${layout[@]}" 2>"$WORK/layout1.err"
"$SAVER" --render layout2 "${layout[@]}" 2>"$WORK/layout2.err"
shot=$WORK/run/layout1/frame-00150.png
cp "$shot" "$SHOTS/linux-render-monitors.png"
check "the layout renders the same twice" cmp -s "$shot" "$WORK/run/layout2/frame-00150.png"
check "the image is the layout's bounding size" [ "$(/usr/bin/identify -format '%wx%h' "$shot")" = 1000x640 ]
for geometry in 640x360+0+0 360x640+640+0; do
  check "the monitor $geometry is covered: the background" \
    share_at_least "$shot" "$geometry" "$BACKGROUND_HEX" 0.5
  check "... with rain on it" share_at_most "$shot" "$geometry" "$BACKGROUND_HEX" 0.99
done
check "what no monitor covers is black" share_at_least "$shot" 640x280+0+360 "#000000" 1.0
python3 "$here/linux_monitor_pixels.py" "$shot" "$shot" "$BACKGROUND_HEX" "#00FFB2" \
  L=640x360+0+0 P=360x640+640+0 >"$WORK/layout.txt"
sed 's/^/  /' "$WORK/layout.txt"
clock_on() { sed -n "s/^$1 .*clock=\([0-9]*\).*/\1/p" "$WORK/layout.txt"; }
check "the clock is on the primary, portrait monitor" [ "$(clock_on P)" -gt 50 ]
check "... and not on the other" [ "$(clock_on L)" = 0 ]

echo "== refusals"
check "a bad size gives 2" [ "$(exit_code_of "$SAVER" --render bad --size 0x5)" = 2 ]
check "a bad time gives 2" [ "$(exit_code_of "$SAVER" --render bad --time "2023-02-29 10:00:00")" = 2 ]
check "... and says why" grep -q -- "--time" "$WORK/err.txt"
check "a monitor layout without a place gives 2" \
  [ "$(exit_code_of "$SAVER" --render bad --monitors 640x360+0+0,640x360)" = 2 ]
check "... and says what a layout is" grep -q -- "--monitors wants" "$WORK/err.txt"
check "an unwritable folder fails" [ "$(exit_code_of "$SAVER" --render /proc/nope --frames 1)" != 0 ]
check "nothing was written for refusals" [ ! -e "$WORK/run/bad" ]

finish
