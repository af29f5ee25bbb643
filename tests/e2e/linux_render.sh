#!/usr/bin/env bash
# The render command: PNG frames of the right number, names and size, drawn offscreen with no X
# server, in the settings' colours, the same for the same options. Screenshots:
# screenshots/linux-render-*.png.
source "$(dirname "$0")/linux_lib.bash"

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

echo "== refusals"
check "a bad size gives 2" [ "$(exit_code_of "$SAVER" --render bad --size 0x5)" = 2 ]
check "a bad time gives 2" [ "$(exit_code_of "$SAVER" --render bad --time "2023-02-29 10:00:00")" = 2 ]
check "... and says why" grep -q -- "--time" "$WORK/err.txt"
check "an unwritable folder fails" [ "$(exit_code_of "$SAVER" --render /proc/nope --frames 1)" != 0 ]
check "nothing was written for refusals" [ ! -e "$WORK/run/bad" ]

finish
