#!/usr/bin/env bash
# Sorvane3D.scr under Wine in its own Xvfb: the exit codes of the modes that end at once, the
# full-screen saver (background colour from the registry, one instance, ends on a key and on a
# mouse movement of more than 4 pixels but not on a smaller one; also under a window manager;
# with "Mouse Control" the mouse turning the scene instead), the preview inside preview_host, and
# the Windows tests that need a display. Screenshots go to
# $SORVANE_BUILD_DIR/screenshots/.
#
# Every colour check reads a screenshot of the root window, as a user sees the screen: under Wine
# the saver's drawing reaches it only through the copy at each swap (host/win32/wine_gl_copy.h).
set -euo pipefail

# A prefix of this build's own: its wineserver is stopped around the test, which must not touch
# the prefix the other Windows tests share.
export SORVANE_WINEPREFIX=$SORVANE_BUILD_DIR/wineprefix-e2e
source "$(dirname "${BASH_SOURCE[0]}")/wine_lib.bash"
host=$SORVANE_BUILD_DIR/tests/preview_host.exe
start_wine_display 1024x768

"$wine_run" reg delete "$key" /f >/dev/null 2>&1 || true
set_dword() { "$wine_run" reg add "$key" /v "$1" /t REG_DWORD /d "$2" /f >/dev/null 2>&1; }
set_dword BGCR 255
set_dword BGCG 0
set_dword BGCB 0
set_dword 2DMode 7
set_dword Col1G 434
"$wine_run" reg add "$key" /v CountMessage /t REG_SZ /d "Ends at dawn" /f >/dev/null 2>&1
# Without /t, reg add writes REG_SZ: numbers as text.
"$wine_run" reg add "$key" /v "Show Clock" /d 0 /f >/dev/null 2>&1
"$wine_run" reg add "$key" /v CountToYear /d 2100 /f >/dev/null 2>&1

# ---------------------------------------------------------------- values written by reg add
windows_tests "values written by reg add load by the rules (2DMode 7 on, Col1G 434 is 178, BGCR 255, REG_SZ \"0\" is 0)" \
  win32_tests-reg-add.log 'RegAddTest.*' SORVANE_REG_ADD_CHECK=1

# The X window Wine draws a GL child of the given size into, offscreen (parked in a 1x1 parent at
# (-1, -1)): once it exists the saver is drawing.
gl_window() { xwininfo -root -tree | awk -v size="$1" '$0 ~ " " size "\\+0\\+0  \\+-1\\+-1" {print $1; exit}'; }
wait_for_gl_window() {
  local size=$1 id
  for _ in $(seq 1 100); do
    id=$(gl_window "$size")
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.2
  done
  return 1
}
check_red() {  # image, x, y, what
  local got
  got=$(pixel "$1" "$2" "$3")
  if [ "$got" = "srgb(255,0,0)" ]; then pass "$4 is the registry's background colour"; else fail "$4 is $got, not red"; fi
}
expect_exit_code() {  # expected, what, command...
  local expected=$1 what=$2 rc=0
  shift 2
  "$wine_run" "$@" >/dev/null 2>&1 || rc=$?
  if [ "$rc" = "$expected" ]; then pass "$what exits with $rc"; else fail "$what exits with $rc, not $expected"; fi
}

# ---------------------------------------------------------------- modes that end at once
expect_exit_code 255 "/x (unknown letter)" "$saver" /x
expect_exit_code 255 "/a (password change, 95 family only)" "$saver" /a
expect_exit_code 255 "/p with a handle that is no window" "$saver" /p 7
expect_exit_code 255 "/p without a handle" "$saver" /p

# ---------------------------------------------------------------- the GL surface on a display
# The Windows tests that need a real device skip without a display; here they have one.
windows_tests "the GL surface tests pass on the display" win32_tests-display.log 'WithDisplay*'

# ---------------------------------------------------------------- full screen
start_full_screen() {
  "$wine_run" "$saver" /s >>"$WORK/saver.log" 2>&1 &
  saver_pid=$!
  wait_for_gl_window 1024x768 >/dev/null || { fail "no full-screen GL window appeared"; return 1; }
  sleep 1.5  # a few frames
}

if start_full_screen; then
  screenshot wine-fullscreen
  check_red "$SHOTS/wine-fullscreen.png" 512 384 "the screen's centre"
  check_red "$SHOTS/wine-fullscreen.png" 3 3 "the screen's corner"
  # The countdown banner's two lines, in the highlight colour, along the top edge.
  banner=$(/usr/bin/convert "$SHOTS/wine-fullscreen.png" -crop 1024x40+0+0 -channel G -separate \
    -threshold 50% -format '%[fx:mean]' info:)
  if awk -v b="$banner" 'BEGIN { exit !(b > 0.01) }'; then
    pass "the countdown banner shows along the top (lit share $banner)"
  else
    fail "no countdown banner along the top (lit share $banner)"
  fi
  # The tree read whole first: under pipefail, grep -q leaving early could fail xwininfo's write.
  if grep -q '"Screen Saver": ("sorvane3d.scr" "sorvane3d.scr")  1024x768+0+0' <<<"$(xwininfo -root -tree)"; then
    pass "the saver window \"Screen Saver\" covers the screen"
  else
    fail "no \"Screen Saver\" window over the whole screen"
  fi

  rc=0
  "$wine_run" "$saver" /s >/dev/null 2>&1 || rc=$?
  if [ "$rc" = 0 ] && still_running "$saver_pid"; then pass "a second /s ends (0) and leaves the first running"
  else fail "a second /s gave $rc, first running: $(still_running "$saver_pid" && echo yes || echo no)"; fi

  # The pointer starts at the screen's centre, where Xvfb puts it.
  xdotool mousemove 514 385  # 3 pixels: not enough
  sleep 1
  if still_running "$saver_pid"; then pass "a movement of 3 pixels keeps the saver"; else fail "a 3-pixel movement ended the saver"; fi
  xdotool mousemove 520 400
  wait_saver 10
  if [ "$saver_rc" = 0 ]; then pass "a movement of 21 pixels ends the saver with 0"; else fail "after a large movement: $saver_rc"; fi
fi

if start_full_screen; then
  xdotool key x
  wait_saver 10
  if [ "$saver_rc" = 0 ]; then pass "a key press ends the saver with 0"; else fail "after a key press: $saver_rc"; fi
fi

# The configure mode's dialog has a test of its own: wine_dialog.sh.

# ---------------------------------------------------------------- preview
saver_windows=$("$wine_run" winepath -w "$saver" 2>/dev/null)
"$wine_run" "$host" "$saver_windows" 6 --exit-code > "$SHOTS/preview_host.log" 2>"$WORK/preview_host.err" &
saver_pid=$!
if wait_for_gl_window 320x240 >/dev/null; then
  sleep 1.5
  screenshot wine-preview
  # The host's 320x240 client area inside the frame Wine draws: equal side borders, the caption
  # above. Its centre and two points just inside opposite corners must show the drawing, and a
  # point just outside it must not.
  if read -r hx hy hw hh < <(xwininfo -root -tree | awk '/"Preview Host"/ {
    split($0, a, "  "); for (i in a) if (a[i] ~ /^[0-9]+x[0-9]+\+/) g = a[i]
    split(g, b, /[x+]/); print b[3], b[4], b[1], b[2]; exit }'); then
    border=$(((hw - 320) / 2))
    cx=$((hx + border))
    cy=$((hy + hh - border - 240))
    check_red "$SHOTS/wine-preview.png" $((cx + 160)) $((cy + 120)) "the preview's centre on the screen"
    check_red "$SHOTS/wine-preview.png" $((cx + 2)) $((cy + 2)) "the preview's top left on the screen"
    check_red "$SHOTS/wine-preview.png" $((cx + 317)) $((cy + 237)) "the preview's bottom right on the screen"
    outside=$(pixel "$SHOTS/wine-preview.png" $((cx + 160)) $((cy + 250)))
    if [ "$outside" != "srgb(255,0,0)" ]; then pass "below the preview the screen is not the drawing's colour"
    else fail "the drawing's colour spills below the preview, at ($((cx + 160)), $((cy + 250)))"; fi
  else
    fail "the preview's GL window has no \"Preview Host\" window in the window tree"
  fi
else
  fail "no 320x240 preview GL window appeared"
fi
wait_saver 30
if [ "$saver_rc" = 0 ] && grep -q '^saver exit code 0' "$SHOTS/preview_host.log"; then
  pass "the preview ends with 0 when its host window closes"
else
  fail "preview host: $saver_rc, $(tr '\n' ' ' < "$SHOTS/preview_host.log")"
fi

# ---------------------------------------------------------------- under a window manager
# As on a desktop: Wine's windows managed (its default) by a window manager. The full-screen
# popup is undecorated, so its picture sits exactly on the screen there too.
"$wine_run" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d Y /f >/dev/null 2>&1
twm >/dev/null 2>&1 &
wm_pid=$!
sleep 0.5
if start_full_screen; then
  screenshot wine-fullscreen-managed
  check_red "$SHOTS/wine-fullscreen-managed.png" 512 384 "under a window manager the screen's centre"
  check_red "$SHOTS/wine-fullscreen-managed.png" 1020 764 "under a window manager the screen's far corner"
  xdotool key x
  wait_saver 10
  if [ "$saver_rc" = 0 ]; then pass "under a window manager a key press ends the saver with 0"
  else fail "under a window manager, after a key press: $saver_rc"; fi
fi
kill "$wm_pid" 2>/dev/null || true
wait "$wm_pid" 2>/dev/null || true
wm_pid=
"$wine_run" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1

# ---------------------------------------------------------------- the rain
# With the stored settings gone every value takes its default: the 3D rain on black.
"$wine_run" reg delete "$key" /f >/dev/null 2>&1 || true
if start_full_screen; then
  sleep 10  # the rain reaches full strength ten seconds after the start-up
  screenshot wine-rain
  lit=$(/usr/bin/convert "$SHOTS/wine-rain.png" -channel G -separate -threshold 30% -format '%[fx:mean]' info:)
  red=$(/usr/bin/convert "$SHOTS/wine-rain.png" -channel R -separate -threshold 50% -format '%[fx:mean]' info:)
  if awk -v lit="$lit" -v red="$red" 'BEGIN { exit !(lit > 0.01 && lit < 0.6 && red < 0.01) }'; then
    pass "the full-screen saver shows the green rain on black (lit share $lit)"
  else
    fail "no rain in the full-screen drawing (green share $lit, red share $red)"
  fi
  xdotool key x
  wait_saver 10
fi

# ---------------------------------------------------------------- mouse control
# With "Mouse Control" the wheel rolls the scene (the strands lean like "\", where the untouched
# view's stand upright), movements and the two buttons keep the saver and a key ends it. Wine
# reports the cursor's position as the first reading after Acquire: the untouched view stays
# upright and the saver runs on.
source "$SORVANE_SOURCE_DIR/tests/e2e/mouse_checks.bash"
set_dword "Mouse Control" 1
set_dword "Code Rotation" 0
set_dword "Show Countdown" 0
xdotool mousemove 600 300
if start_full_screen; then
  sleep 4  # more rain makes the measures surer; upright columns lean neither way (1)
  screenshot wine-mouse-still
  still=$(lean_ratio "$SHOTS/wine-mouse-still.png")
  if still_running "$saver_pid" && ratio_between "$still" 0.9 1.1; then
    pass "with \"Mouse Control\" the untouched view stands upright and runs on (lean ratio $still)"
  else
    fail "untouched with \"Mouse Control\": lean ratio $still, running: $(still_running "$saver_pid" && echo yes || echo no)"
  fi
  shoot_rolled() { screenshot wine-mouse-rolled; }
  if turn_in_rounds wheel_away shoot_rolled "$SHOTS/wine-mouse-rolled.png" lean_ratio 1; then
    pass "the wheel rolled the rain counter-clockwise (lean ratio $TURNED, still $still)"
  else
    fail "the wheel did not roll the rain counter-clockwise (lean ratio $TURNED, still $still)"
  fi
  xdotool mouseup 3
  xdotool mousemove 100 100 sleep 0.3 mousemove 900 700 sleep 0.3 click 1 sleep 0.3 click 3
  sleep 1
  if still_running "$saver_pid"; then pass "movements and both buttons keep the saver running"
  else fail "a movement or a click ended the saver with \"Mouse Control\""; fi
  xdotool key x
  wait_saver 10
  if [ "$saver_rc" = 0 ]; then pass "with \"Mouse Control\" a key still ends the saver with 0"
  else fail "after a key press with \"Mouse Control\": $saver_rc"; fi
fi
xdotool mousemove 512 200  # where mouse_down takes the pointer back to
if start_full_screen; then
  sleep 4  # upright columns do not converge either (1)
  shoot_pitched() { screenshot wine-mouse-pitched; }
  if turn_in_rounds mouse_down shoot_pitched "$SHOTS/wine-mouse-pitched.png" converge_ratio 1; then
    pass "moving the mouse down turned the view down (convergence $TURNED)"
  else
    fail "moving the mouse down did not turn the view down (convergence $TURNED)"
  fi
  xdotool mouseup 3 key x
  wait_saver 10
fi

finish
