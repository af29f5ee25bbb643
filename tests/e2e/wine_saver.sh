#!/usr/bin/env bash
# Sorvane3D.scr under Wine in its own Xvfb: the exit codes of the modes that end at once, the
# full-screen saver (background colour from the registry, one instance, ends on a key and on a
# mouse movement of more than 4 pixels but not on a smaller one), the preview inside
# preview_host, and the Windows tests that need a display. Screenshots go to $SORVANE_BUILD_DIR/screenshots/.
#
# Wine draws a GL child window into an offscreen X window of its own and, on this Wine and Xvfb,
# never copies it onto the screen, so the root screenshots show the saver's window black. The
# colour checks therefore read the GL window itself, which holds exactly what the saver drew.
set -euo pipefail

# A prefix of this build's own: its wineserver is stopped around the test, which must not touch
# the prefix the other Windows tests share.
export SORVANE_WINEPREFIX=$SORVANE_BUILD_DIR/wineprefix-e2e
source "$(dirname "${BASH_SOURCE[0]}")/wine_lib.bash"
host=$SORVANE_BUILD_DIR/tests/preview_host.exe
start_xvfb 1024x768

"$wine_run" reg delete "$key" /f >/dev/null 2>&1 || true
set_dword() { "$wine_run" reg add "$key" /v "$1" /t REG_DWORD /d "$2" /f >/dev/null 2>&1; }
set_dword BGCR 255
set_dword BGCG 0
set_dword BGCB 0
set_dword 2DMode 7
set_dword Col1G 434
"$wine_run" reg add "$key" /v CountMessage /t REG_SZ /d "Ends at dawn" /f >/dev/null 2>&1

# ---------------------------------------------------------------- values written by reg add
windows_tests "values written by reg add load by the rules (2DMode 7 on, Col1G 434 is 178, BGCR 255)" \
  win32_tests-reg-add.log 'RegAddTest.*' SORVANE_REG_ADD_CHECK=1

# The X window of a Wine GL child of the given size: parked in a 1x1 parent at (-1, -1).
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
check_red() {  # image, point, what
  local got
  got=$(pixel "$1" "$2")
  if [ "$got" = "srgb(255,0,0)" ]; then pass "$3 is the registry's background colour"; else fail "$3 is $got, not red"; fi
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
  "$wine_run" "$saver" /s >/dev/null 2>&1 &
  saver_pid=$!
  gl=$(wait_for_gl_window 1024x768) || { fail "no full-screen GL window appeared"; return 1; }
  sleep 1.5  # a few frames
}

if start_full_screen; then
  import -window root "$shots/wine-fullscreen.png"
  import -window "$gl" "$shots/wine-fullscreen-gl.png"
  check_red "$shots/wine-fullscreen-gl.png" 512,384 "the full-screen drawing's centre"
  check_red "$shots/wine-fullscreen-gl.png" 3,3 "the full-screen drawing's corner"
  # The countdown banner's two lines, in the highlight colour, along the top edge.
  banner=$(/usr/bin/convert "$shots/wine-fullscreen-gl.png" -crop 1024x40+0+0 -channel G -separate \
    -threshold 50% -format '%[fx:mean]' info:)
  if awk -v b="$banner" 'BEGIN { exit !(b > 0.01) }'; then
    pass "the countdown banner shows along the top (lit share $banner)"
  else
    fail "no countdown banner along the top (lit share $banner)"
  fi
  if xwininfo -root -tree | grep -q '"Screen Saver": ("sorvane3d.scr" "sorvane3d.scr")  1024x768+0+0'; then
    pass "the saver window \"Screen Saver\" covers the screen"
  else
    fail "no \"Screen Saver\" window over the whole screen"
  fi

  rc=0
  "$wine_run" "$saver" /s >/dev/null 2>&1 || rc=$?
  if [ "$rc" = 0 ] && running; then pass "a second /s ends (0) and leaves the first running"
  else fail "a second /s gave $rc, first running: $(running && echo yes || echo no)"; fi

  # The pointer starts at the screen's centre, where Xvfb puts it.
  xdotool mousemove 514 385  # 3 pixels: not enough
  sleep 1
  if running; then pass "a movement of 3 pixels keeps the saver"; else fail "a 3-pixel movement ended the saver"; fi
  xdotool mousemove 520 400
  wait_exit 10
  if [ "$saver_rc" = 0 ]; then pass "a movement of 21 pixels ends the saver with 0"; else fail "after a large movement: $saver_rc"; fi
fi

if start_full_screen; then
  xdotool key x
  wait_exit 10
  if [ "$saver_rc" = 0 ]; then pass "a key press ends the saver with 0"; else fail "after a key press: $saver_rc"; fi
fi

# The configure mode's dialog has a test of its own: wine_dialog.sh.

# ---------------------------------------------------------------- preview
saver_windows=$("$wine_run" winepath -w "$saver" 2>/dev/null)
"$wine_run" "$host" "$saver_windows" 6 --exit-code > "$shots/preview_host.log" 2>/dev/null &
saver_pid=$!
if gl=$(wait_for_gl_window 320x240); then
  sleep 1.5
  import -window root "$shots/wine-preview.png"
  import -window "$gl" "$shots/wine-preview-gl.png"
  check_red "$shots/wine-preview-gl.png" 160,120 "the preview drawing's centre"
else
  fail "no 320x240 preview GL window appeared"
fi
wait_exit 30
if [ "$saver_rc" = 0 ] && grep -q '^saver exit code 0' "$shots/preview_host.log"; then
  pass "the preview ends with 0 when its host window closes"
else
  fail "preview host: $saver_rc, $(tr '\n' ' ' < "$shots/preview_host.log")"
fi

# ---------------------------------------------------------------- the rain
# With the stored settings gone every value takes its default: the 3D rain on black.
"$wine_run" reg delete "$key" /f >/dev/null 2>&1 || true
if start_full_screen; then
  sleep 10  # the rain reaches full strength ten seconds after the start-up
  import -window "$gl" "$shots/wine-rain.png"
  lit=$(/usr/bin/convert "$shots/wine-rain.png" -channel G -separate -threshold 30% -format '%[fx:mean]' info:)
  red=$(/usr/bin/convert "$shots/wine-rain.png" -channel R -separate -threshold 50% -format '%[fx:mean]' info:)
  if awk -v lit="$lit" -v red="$red" 'BEGIN { exit !(lit > 0.01 && lit < 0.6 && red < 0.01) }'; then
    pass "the full-screen saver shows the green rain on black (lit share $lit)"
  else
    fail "no rain in the full-screen drawing (green share $lit, red share $red)"
  fi
  xdotool key x
  wait_exit 10
fi

finish
