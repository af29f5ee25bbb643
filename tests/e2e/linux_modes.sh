#!/usr/bin/env bash
# The Linux program's modes under an Xvfb of its own: exit codes, -root (the root window and
# $XSCREENSAVER_WINDOW), -window-id and -p into someone else's window (resizes followed, its end
# ends us), two savers started together drawing rains of their own, -window, and -s with its
# close-on-input rules. Screenshots: screenshots/linux-*.png.
source "$(dirname "$0")/linux_lib.bash"

write_settings
echo "== exit codes without a display"
unset DISPLAY
check "unknown mode gives 255" [ "$(exit_code_of "$SAVER" -x)" = 255 ]
check "the password letter gives 255" [ "$(exit_code_of "$SAVER" -a)" = 255 ]
check "preview without a window gives 255" [ "$(exit_code_of "$SAVER" -p)" = 255 ]
check "a window id that is no number gives 255" \
  [ "$(exit_code_of "$SAVER" -window-id 0xZZ)" = 255 ]
check "a bad option value gives 2" [ "$(exit_code_of "$SAVER" --render "$WORK/r" --frames 0)" = 2 ]
check "the message names the option" grep -q -- "--frames" "$WORK/err.txt"
check "--help gives 0" [ "$(exit_code_of "$SAVER" --help)" = 0 ]
check "--help shows the render command and --set" grep -q -- "--set NAME=VALUE" "$WORK/out.txt"
check "no display gives 1" [ "$(DISPLAY=:nowhere exit_code_of "$SAVER" -window)" = 1 ]
check "... and says which display" grep -qx 'sorvane3d: cannot open the display ":nowhere"' "$WORK/err.txt"
check "... with no creation message after it" [ "$(wc -l <"$WORK/err.txt")" = 1 ]

echo "== a display without GLX"
if start_xvfb 640x480 -extension GLX; then
  "$SAVER" -s 2>"$WORK/egl.err" &
  pid=$!
  check "-s draws through EGL on the X display" \
    wait_for_share linux-egl-full-screen 640x480+0+0 "$BACKGROUND_HEX" 0.8
  kill -TERM "$pid"
  rc=0
  wait_exit "$pid" 5 || rc=$?
  check "... and SIGTERM ends it with 0 (got $rc)" [ "$rc" = 0 ]
  # An EGL without a driver (no vendor library for it) leaves nothing to draw with.
  rc=$(__EGL_VENDOR_LIBRARY_FILENAMES=/nonexistent.json exit_code_of "$SAVER" -s)
  check "without EGL either it gives 1 (got $rc)" [ "$rc" = 1 ]
  check "... saying the display has no GLX" grep -qx "Error Creating Window: Sorry dude. \
Can't set the pixel format: the display has no GLX (OpenGL) extension." "$WORK/err.txt"
else
  fail "an Xvfb without GLX did not start"
fi
stop_xvfb

start_xvfb || exit 1

echo "== bad window ids on a display"
check "a window that does not exist gives 255" [ "$(exit_code_of "$SAVER" -window-id 0x7ffffe)" = 255 ]
check "... and says so" grep -q "there is no window 0x7ffffe" "$WORK/err.txt"
check "a bad XSCREENSAVER_WINDOW gives 255" \
  [ "$(XSCREENSAVER_WINDOW=nowhere exit_code_of "$SAVER" -root)" = 255 ]

# A plain X client's window to draw into: xev makes one and tells its id.
start_host() {  # start_host GEOMETRY: sets HOST_PID and HOST_WINDOW
  xev -geometry "$1" >"$WORK/xev.txt" 2>&1 &
  HOST_PID=$!
  local i
  HOST_WINDOW=""
  for i in $(seq 1 50); do
    HOST_WINDOW=$(sed -n 's/^Outer window is \(0x[0-9a-f]*\).*/\1/p' "$WORK/xev.txt")
    [ -n "$HOST_WINDOW" ] && break
    sleep 0.1
  done
  [ -n "$HOST_WINDOW" ] || { echo "xev made no window"; exit 1; }
  sleep 0.3  # mapped and painted white
}

echo "== -root with XSCREENSAVER_WINDOW in decimal (as XSecureLock gives it)"
start_host 300x200+600+400
XSCREENSAVER_WINDOW=$((HOST_WINDOW)) "$SAVER" -root 2>"$WORK/xsw.err" &
pid=$!
check "the given window shows the background" \
  wait_for_share linux-xscreensaver-window 240x140+630+430 "$BACKGROUND_HEX" 0.8
check "the root window is left alone" \
  share_at_most "$SHOTS/linux-xscreensaver-window.png" 500x300+0+0 "$BACKGROUND_HEX" 0.0
kill -INT "$pid"
wait_exit "$pid" 5; rc=$?
check "SIGINT ends it with 0 (got $rc)" [ "$rc" = 0 ]
kill "$HOST_PID"; wait "$HOST_PID" 2>/dev/null

echo "== -root under a daemon: values typed wrong on its page only warn"
start_host 300x200+600+400
XSCREENSAVER_WINDOW=$HOST_WINDOW "$SAVER" -root --background '#12345' --color nosuchcolour \
  --count-to 1.1.2027 --numlines 800 2>"$WORK/daemon.err" &
pid=$!
check "the rain is drawn, on the stored background" \
  wait_for_share linux-daemon-bad-values 240x140+630+430 "$BACKGROUND_HEX" 0.8
for value in '#12345' nosuchcolour 1.1.2027; do
  check "stderr names $value" grep -qF -- "\"$value\"" "$WORK/daemon.err"
done
kill -TERM "$pid"
wait_exit "$pid" 5; rc=$?
check "SIGTERM ends it by the signal, as a daemon expects (got $rc)" [ "$rc" = 143 ]
XSCREENSAVER_WINDOW=$HOST_WINDOW "$SAVER" -root --background 'dark orange' 2>"$WORK/daemon.err" &
pid=$!
check "a colour name is read from the X server" \
  wait_for_share linux-daemon-colour-name 240x140+630+430 "#FF8C00" 0.8
kill -TERM "$pid"
wait_exit "$pid" 5
kill "$HOST_PID"; wait "$HOST_PID" 2>/dev/null
check "-s still refuses a bad value with 2" \
  [ "$(exit_code_of "$SAVER" -s --count-to 1.1.2027)" = 2 ]
check "... and names it" grep -qF "1.1.2027" "$WORK/err.txt"
check "-window refuses a colour the X server does not know with 2" \
  [ "$(exit_code_of "$SAVER" -window --color nosuchcolour)" = 2 ]

echo "== -window-id: someone else's window, its resizes, its end"
start_host 400x300+50+60
"$SAVER" -window-id "$HOST_WINDOW" 2>"$WORK/wid.err" &
pid=$!
check "the window shows the background" \
  wait_for_share linux-window-id 320x220+100+120 "$BACKGROUND_HEX" 0.8
check "nothing is drawn outside it" \
  share_at_most "$SHOTS/linux-window-id.png" 400x300+550+400 "$BACKGROUND_HEX" 0.0
geometry_before=$(xwininfo -id "$HOST_WINDOW" | grep -E 'Absolute upper-left|Map State')
xdotool windowsize "$HOST_WINDOW" 700 600
check "the resized window is filled" \
  wait_for_share linux-window-id-resized 200x200+500+400 "$BACKGROUND_HEX" 0.8
geometry_after=$(xwininfo -id "$HOST_WINDOW" | grep -E 'Absolute upper-left|Map State')
check "the window was neither moved nor unmapped" [ "$geometry_before" = "$geometry_after" ]
kill "$HOST_PID"; wait "$HOST_PID" 2>/dev/null
wait_exit "$pid" 5; rc=$?
check "the window's end ends the saver with 0 (got $rc)" [ "$rc" = 0 ]

echo "== two savers started together, as a daemon starts one a monitor: each its own rain"
start_host 400x300+0+0; first_pid=$HOST_PID first_window=$HOST_WINDOW
start_host 400x300+500+0; second_pid=$HOST_PID second_window=$HOST_WINDOW
XSCREENSAVER_WINDOW=$first_window "$SAVER" -root 2>/dev/null &
pid=$!
XSCREENSAVER_WINDOW=$second_window "$SAVER" -root 2>/dev/null &
pid2=$!
sleep 3
# The glyphs lit in each window, below the banner and right of xev's own white square.
lit_mask() {  # lit_mask WINDOW NAME: $WORK/NAME.png, white where anything is drawn
  screenshot "$2" "$1"
  /usr/bin/convert "$SHOTS/$2.png" -crop 300x260+90+30 +repage -fill white +opaque \
    "$BACKGROUND_HEX" -fill black -opaque "$BACKGROUND_HEX" "$WORK/$2.png"
}
lit_mask "$first_window" linux-together-1
lit_mask "$second_window" linux-together-2
kill -TERM "$pid" "$pid2"
wait_exit "$pid" 5; wait_exit "$pid2" 5
kill "$first_pid" "$second_pid"; wait "$first_pid" "$second_pid" 2>/dev/null
lit_first=$(/usr/bin/convert "$WORK/linux-together-1.png" -format '%[fx:mean]' info:)
lit_second=$(/usr/bin/convert "$WORK/linux-together-2.png" -format '%[fx:mean]' info:)
lit_both=$(/usr/bin/convert "$WORK/linux-together-1.png" "$WORK/linux-together-2.png" \
  -compose multiply -composite -format '%[fx:mean]' info:)
echo "  lit: $lit_first and $lit_second, in both at once: $lit_both"
check "both draw rain" awk -v a="$lit_first" -v b="$lit_second" 'BEGIN { exit !(a > 0.001 && b > 0.001) }'
# One seed gives the same glyphs in the same places: about 80 % of them shared.
check "their rains differ (shared glyphs at most 30 %)" \
  awk -v a="$lit_first" -v b="$lit_second" -v c="$lit_both" \
  'BEGIN { m = a < b ? a : b; exit !(m > 0 && c / m <= 0.3) }'

echo "== -p: the preview, no end on input"
start_host 200x150+100+100
"$SAVER" -p "$((HOST_WINDOW))" 2>"$WORK/p.err" &
pid=$!
check "the preview shows the background" \
  wait_for_share linux-preview 160x110+120+120 "$BACKGROUND_HEX" 0.8
xdotool mousemove 150 150 sleep 0.2 mousemove 180 190 sleep 0.2 key a
sleep 0.5
check "the preview is still running after input" still_running "$pid"
kill -TERM "$pid"
wait_exit "$pid" 5; rc=$?
check "SIGTERM ends the preview with 0 (got $rc)" [ "$rc" = 0 ]
kill "$HOST_PID"; wait "$HOST_PID" 2>/dev/null

echo "== -window: our own 1280x720 window, Escape ends it"
"$SAVER" -window 2>"$WORK/window.err" &
pid=$!
window=$(wait_window_named "Sorvane 3D")
check "the window exists" [ -n "$window" ]
size=$([ -n "$window" ] && xwininfo -id "$window" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}')
check "it is 1280x720 (got $size)" [ "$size" = 1280x720 ]
owner=$([ -n "$window" ] && xprop -id "$window" _NET_WM_PID WM_CLIENT_MACHINE 2>&1)
names_owner() {  # the process and host, as desktop tools read them
  grep -qx "_NET_WM_PID(CARDINAL) = $pid" <<<"$owner" &&
    grep -qx "WM_CLIENT_MACHINE(STRING) = \"$(uname -n)\"" <<<"$owner"
}
check "it names its process and host for desktop tools (got: $(tr '\n' ' ' <<<"$owner"))" names_owner
check "it shows the background" wait_for_share linux-window 1024x768+0+0 "$BACKGROUND_HEX" 0.8
xdotool key --window "$window" a 2>/dev/null
sleep 0.5
check "other keys leave it running" still_running "$pid"
xdotool key --window "$window" Escape 2>/dev/null
wait_exit "$pid" 5; rc=$?
check "Escape ends -window with 0 (got $rc)" [ "$rc" = 0 ]

echo "== -s: full screen, closes on input"
run_full_screen() {  # run_full_screen NAME: starts -s, waits for its window; sets pid
  "$SAVER" -s "$@" 2>"$WORK/s.err" &
  pid=$!
  wait_window_named "Screen Saver" >/dev/null
  sleep 0.5
}
xdotool mousemove 500 400
run_full_screen
check "-s covers the screen with the background" \
  wait_for_share linux-full-screen 1024x768+0+0 "$BACKGROUND_HEX" 0.8
xdotool mousemove 502 401
sleep 0.2
xdotool mousemove 504 402
sleep 0.5
check "movements of up to 4 pixels leave it running" still_running "$pid"
xdotool key space
wait_exit "$pid" 5; rc=$?
check "a key press ends -s with 0 (got $rc)" [ "$rc" = 0 ]

run_full_screen
xdotool mousemove 520 420
sleep 0.2
xdotool mousemove 560 460
wait_exit "$pid" 5; rc=$?
check "a movement of more than 4 pixels ends -s with 0 (got $rc)" [ "$rc" = 0 ]

run_full_screen
xdotool click 4   # the wheel
sleep 0.5
check "the wheel leaves it running" still_running "$pid"
xdotool click 2
wait_exit "$pid" 5; rc=$?
check "the middle button ends -s with 0 (got $rc)" [ "$rc" = 0 ]

run_full_screen --set "Attempt Stretch=0"
check "without stretch -s runs" still_running "$pid"
check "... over the primary monitor, here the whole screen" \
  wait_for_share linux-full-screen-primary 1024x768+0+0 "$BACKGROUND_HEX" 0.8
xdotool click 1
wait_exit "$pid" 5; rc=$?
check "the left button ends -s with 0 (got $rc)" [ "$rc" = 0 ]

# Last: what -root drew stays on the root window.
echo "== -root: the root window, SIGTERM ends it by the signal"
"$SAVER" -root 2>"$WORK/root.err" &
pid=$!
check "the root window shows the background" \
  wait_for_share linux-root 1024x768+0+0 "$BACKGROUND_HEX" 0.8
check "-root is still running" still_running "$pid"
kill -TERM "$pid"
wait_exit "$pid" 5; rc=$?
check "SIGTERM ends -root by the signal (got $rc)" [ "$rc" = 143 ]

finish
