#!/usr/bin/env bash
# The settings dialog of Sorvane3D.scr under Wine in its own Xvfb: the Windows dialog tests that
# need a display; /c shows the dialog (screenshot, swatch colours); a save made by clicking and
# typing with xdotool, read back with `reg query` and by the saver's own load; Escape stores
# nothing; the window moves when dragged by its picture; Tab shows the focus at every tab stop,
# Space on a swatch opens the colour chooser and disabled labels are grey; and at 150 %
# (LogPixels 144) the dialog comes out one and a half times as large, drawn for its size.
# Screenshots go to $SORVANE_BUILD_DIR/screenshots/.
set -euo pipefail

# A prefix of this test's own: its wineserver is restarted for the DPI change.
export SORVANE_WINEPREFIX=$SORVANE_BUILD_DIR/wineprefix-dialog
source "$(dirname "${BASH_SOURCE[0]}")/wine_lib.bash"
desktop='HKCU\Control Panel\Desktop'
start_wine_display 1280x1024

"$wine_run" reg delete "$desktop" /v LogPixels /f >/dev/null 2>&1 || true
"$wine_run" reg delete "$key" /f >/dev/null 2>&1 || true

# ---------------------------------------------------------------- the Windows dialog tests
windows_tests "the dialog's controls, shape, swatches, save and owners (win32_tests on the display)" \
  win32_tests-dialog.log 'DialogWindow*'

# ---------------------------------------------------------------- helpers
win="" W="" H="" X="" Y=""  # the open dialog's X window and geometry, from dialog_window
# The dialog's X window: the program's one top-level window wider than 300 pixels.
# Prints "id width height x y".
dialog_window() {
  xwininfo -root -tree | awk '/"sorvane3d.scr"/ {
    for (i = 1; i <= NF; i++) if ($i ~ /^[0-9]+x[0-9]+[+-]/) {
      split($i, g, /[x+]/); if (g[1] > 300) { print $1, g[1], g[2], g[3], g[4]; exit }
    } }'
}
wait_dialog() {
  for _ in $(seq 1 100); do
    read -r win W H X Y <<< "$(dialog_window)" || true
    [ -n "${win:-}" ] && return 0
    sleep 0.2
  done
  return 1
}
open_dialog() {
  win=
  "$wine_run" "$saver" /c >>"$WORK/dialog.log" 2>&1 &
  saver_pid=$!
  if ! wait_dialog; then fail "/c showed no dialog"; return 1; fi
  sleep 1.5  # painted, swatches filled
}
# The screen point of dialog units (x, y) of the open dialog; the window has no frame, so its
# client area is the whole window.
at() { echo $((X + $1 * W / 371)) $((Y + $2 * H / 295)); }
click_units() { xdotool mousemove $(at "$1" "$2") click 1; sleep 0.3; }
# Replaces the text of the edit field whose rectangle starts at dialog units (x, y).
type_into() {
  click_units $(($1 + 4)) $(($2 + 5))
  xdotool key End shift+Home BackSpace
  xdotool type --delay 20 "$3"
  sleep 0.2
}

# ---------------------------------------------------------------- /c: the dialog
if open_dialog; then
  screenshot wine-root
  /usr/bin/convert "$SHOTS/wine-root.png" -crop "${W}x${H}+${X}+${Y}" +repage "$SHOTS/wine-dialog.png"
  rm -f "$SHOTS/wine-root.png"
  pass "/c shows the dialog (${W}x${H})"
  shot=$SHOTS/wine-dialog.png
  normal=$(pixel "$shot" "$((289 * W / 371))" "$((206 * H / 295))")
  highlight=$(pixel "$shot" "$((335 * W / 371))" "$((206 * H / 295))")
  if [ "$normal" = "srgb(0,178,0)" ] && [ "$highlight" = "srgb(0,255,178)" ]; then
    pass "the swatches show the default normal and highlight colours"
  else
    fail "swatches: normal $normal, highlight $highlight"
  fi
  # The corners are cut by the rounded region: the root's black shows there, and the picture's
  # green outline runs just inside.
  corner=$(pixel "$shot" 1 1)
  if [ "$corner" = "srgb(0,0,0)" ]; then pass "the top-left corner is cut away"; else fail "corner is $corner"; fi

  # Drag by the title picture: the window follows the pointer.
  x0=$X y0=$Y
  read -r px py <<< "$(at 60 20)"
  xdotool mousemove "$px" "$py" mousedown 1
  sleep 0.3  # the move loop takes the pointer from here
  for step in 1 2 3 4 5 6; do xdotool mousemove $((px + step * 10)) $((py + step * 6)); sleep 0.05; done
  sleep 0.3
  xdotool mouseup 1
  sleep 0.5
  read -r win W H X Y <<< "$(dialog_window)"
  if [ "$((X - x0))" = 60 ] && [ "$((Y - y0))" = 36 ]; then
    pass "dragging the picture moves the window by the pointer's 60,36"
  else
    fail "after a drag of 60,36 the window moved by $((X - x0)),$((Y - y0))"
  fi

  # Drive it: the clock on, one rain across all monitors, flat 2D rain, a message, a date, three
  # steps of line density, no frame-rate limit, the battery's as on mains, black after 45 minutes
  # and no lighter drawing on a software renderer.
  click_units 179 9       # 1021 show the clock
  click_units 253 14      # 1040 one rain across all monitors
  click_units 179 93      # 1003 2D mode
  type_into 177 47 "Typed by xdotool"
  type_into 200 70 "9"
  type_into 254 70 "3"
  type_into 304 70 "2031"
  for _ in 1 2 3; do click_units 353 131; done  # 1006's right arrow
  click_units 84 135      # 1035's trough, right of the thumb: a page step, and the focus
  xdotool key Home        # the left end: no limit
  click_units 120 167     # 1052's trough, the same
  xdotool key Home        # as on mains
  type_into 56 177 "45"   # 1054, the minutes before black
  click_units 16 197      # 1055 lighter drawing on a software renderer, off
  sleep 0.3
  screenshot wine-dialog-filled
  click_units 47 212      # 1, Save
  wait_saver 10
  if [ "$saver_rc" = 0 ]; then pass "Save closes the dialog with 0"; else fail "after Save: $saver_rc"; fi

  got=""
  for name in "Show Clock" "Monitor Mode" "Attempt Stretch" 2DMode NumLines CountToYear CountToMonth \
      CountToDay MaxFPS "Battery FPS" "Blank After Minutes" "Software Renderer Savings" CountMessage; do
    got="$got${got:+ }$name=$(reg_value "$key" "$name")"
  done
  want="Show Clock=0x1 Monitor Mode=0x0 Attempt Stretch=0x1 2DMode=0x1 NumLines=0x1f7 CountToYear=0x7ef CountToMonth=0x2 CountToDay=0x9 MaxFPS=0x0 Battery FPS=0x0 Blank After Minutes=0x2d Software Renderer Savings=0x0 CountMessage=Typed by xdotool"
  if [ "$got" = "$want" ]; then pass "reg query reads what was clicked and typed"; else fail "reg query: $got"; fi

  windows_tests "the saver's own load reads the dialog's save" win32_tests-dialog-save.log \
    'DialogSaveReadBack.*' \
    "SORVANE_DIALOG_SAVED=Show Clock=1;Monitor Mode=0;Attempt Stretch=1;2DMode=1;NumLines=503;CountToYear=2031;CountToMonth=2;CountToDay=9;MaxFPS=0;Battery FPS=0;Blank After Minutes=45;Software Renderer Savings=0;CountMessage=Typed by xdotool;Show Countdown=1;GlyphSize=20"
fi

# ---------------------------------------------------------------- a folder missing at the start
# An unplugged drive: the stored folder is shown with its note above the folder button (screenshot
# wine-dialog-folder-missing.png), and Escape leaves it stored as it was.
"$wine_run" reg add "$key" /v "Show My Pics" /t REG_DWORD /d 1 /f >/dev/null
"$wine_run" reg add "$key" /v "Picture Path" /t REG_SZ /d 'Q:\unplugged\' /f >/dev/null
if open_dialog; then
  screenshot wine-root
  /usr/bin/convert "$SHOTS/wine-root.png" -crop "${W}x${H}+${X}+${Y}" +repage \
    "$SHOTS/wine-dialog-folder-missing.png"
  rm -f "$SHOTS/wine-root.png"
  xdotool key Escape
  wait_saver 10
  path=$(reg_value "$key" "Picture Path")
  if [ "$path" = 'Q:\unplugged\' ]; then
    pass "a folder missing at the start is shown and stays stored"
  else
    fail "Picture Path after a missing folder: $path"
  fi
fi
"$wine_run" reg delete "$key" /v "Show My Pics" /f >/dev/null 2>&1 || true
"$wine_run" reg delete "$key" /v "Picture Path" /f >/dev/null 2>&1 || true

# ---------------------------------------------------------------- Escape stores nothing
if open_dialog; then
  click_units 179 9       # the clock off again
  xdotool key Escape
  wait_saver 10
  clock=$(reg_value "$key" 'Show Clock')
  if [ "$saver_rc" = 0 ] && [ "$clock" = 0x1 ]; then
    pass "Escape closes the dialog with 0 and stores nothing"
  else
    fail "after Escape: exit $saver_rc, Show Clock $clock"
  fi
fi

# ---------------------------------------------------------------- a save that fails
# The saver's key refuses writes (a deny entry that Wine's server keeps until it restarts): the
# box names the key and the reason, the dialog stays open, and a cancel then ends /c non-zero.
windows_tests "the saver's key refuses writes" win32_tests-deny.log \
  'WineDialogSaveFailure.DenyWritesToTheSaversKey' SORVANE_DENY_SAVERS_KEY=1
if open_dialog; then
  click_units 179 9       # the clock off: an edit to lose
  click_units 47 212      # 1, Save: the box shows, modal, while the dialog waits
  windows_tests "the failed save's box is captioned Sorvane 3D and names the key and the reason" \
    win32_tests-save-box.log 'WineDialogSaveFailure.TheBoxNamesTheKeyAndTheReason' \
    'SORVANE_SAVE_BOX_TEXT=The settings could not be saved to HKEY_CURRENT_USER\Software\Quillfen\Sorvane3D: Access denied.'
  sleep 1  # the box gone, the dialog back
  read -r win W H X Y <<< "$(dialog_window)" || true
  if [ -n "${win:-}" ] && kill -0 "$saver_pid" 2>/dev/null; then
    pass "after the box the dialog stays open"
  else
    fail "after the box the dialog is gone"
  fi
  click_units 122 212     # 2, Cancel
  wait_saver 10
  clock=$(reg_value "$key" 'Show Clock')
  if [ "$saver_rc" != 0 ] && [ "$saver_rc" != 124 ] && [ "$clock" = 0x1 ]; then
    pass "Cancel after the failed save ends /c with $saver_rc, the key as it was"
  else
    fail "Cancel after the failed save: exit $saver_rc, Show Clock $clock"
  fi
fi
stop_wineserver  # forgets the deny entry

# ---------------------------------------------------------------- the keyboard
# On the defaults, Tab visits the 37 tab stops in the template's order (12-hour mode, the folder's
# two, the folder button and the custom glyphs are disabled; 3D is the radio pair's stop, each
# monitor its own rain the monitor choice's, and the clock on every monitor follows it) and each
# move shows the focus where it lands: on the control, and for a check box or radio button around
# the label the picture paints beside it. The moves are compared in that rectangle only, so that
# the mark leaving the previous stop cannot pass for it. A scroll bar shows the focus as a
# blinking thumb, so a move gets three looks.
"$wine_run" reg delete "$key" /f >/dev/null 2>&1 || true
# id x y width height: the rectangle in dialog units, in the order Tab visits them from Save.
tab_stops=(
  "2 87 205 70 14" "1021 175 3 63 12" "1000 175 24 82 12" "1042 249 0 97 12"
  "1043 258 25 84 16" "1009 177 47 120 12" "1050 299 47 57 12" "1010 200 70 21 12"
  "1011 254 70 21 12" "1012 304 70 26 12"
  "1004 175 100 45 12" "1033 273 88 87 12" "1023 273 100 67 12" "1005 178 126 85 11"
  "1006 272 126 85 11" "1001 175 149 77 12" "1017 272 158 85 11" "1002 175 161 82 12"
  "1015 177 185 85 11" "1051 272 180 75 12" "1018 269 199 40 15" "1019 315 199 40 15"
  "1008 175 208 60 12"
  "1022 175 221 66 12" "1031 325 217 30 15" "1020 270 236 85 14" "1007 178 242 85 11"
  "1016 272 261 85 11" "1032 175 271 73 12" "1026 10 220 51 12" "1029 47 273 85 14"
  "1037 12 104 70 12" "1035 12 130 145 11" "1052 52 162 105 11" "1054 56 177 26 12"
  "1055 12 191 140 12" "1 12 205 70 14"
)
# units_geometry X Y W H: the crop geometry of a rectangle in dialog units.
units_geometry() {
  echo "$(($3 * W / 371 + 1))x$(($4 * H / 295 + 1))+$(($1 * W / 371))+$(($2 * H / 295))"
}
# region_differs A B X Y W H: true when the two shots differ in that rectangle.
region_differs() {
  local g n
  g=$(units_geometry "$3" "$4" "$5" "$6")
  /usr/bin/convert "$1" -crop "$g" +repage "$WORK/region-a.png"
  /usr/bin/convert "$2" -crop "$g" +repage "$WORK/region-b.png"
  n=$(/usr/bin/compare -metric AE "$WORK/region-a.png" "$WORK/region-b.png" null: 2>&1 || true)
  [ "${n%% *}" != 0 ]
}
# brightest FILE X Y W H: the brightest pixel's "r g b" (by green) in that rectangle.
brightest() {
  /usr/bin/convert "$1" -crop "$(units_geometry "$2" "$3" "$4" "$5")" +repage -depth 8 txt:- |
    sed -n 's/^[^(]*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3/p' |
    awk 'NR == 1 || $2 > best { best = $2; line = $0 } END { print line }'
}
if open_dialog; then
  screenshot keys-00 "$win"
  # The disabled 12-hour mode's label is grey, the enabled clock's above it white-green.
  er=0 eg=0 eb=0 dr=0 dg=0 db=0
  read -r er eg eb <<< "$(brightest "$SHOTS/keys-00.png" 185 5 47 8)" || true
  read -r dr dg db <<< "$(brightest "$SHOTS/keys-00.png" 185 15 47 8)" || true
  if [ "$((eg - er))" -gt 30 ] && [ "$((dg < eg - 60))" = 1 ] &&
     [ "$(( (dg - dr) * (dg - dr) + (dg - db) * (dg - db) ))" -lt 64 ]; then
    pass "a disabled check box's label is grey ($dr,$dg,$db), an enabled one's green ($er,$eg,$eb)"
  else
    fail "labels: disabled 12-hour mode ($dr,$dg,$db), enabled clock ($er,$eg,$eb)"
  fi
  /usr/bin/convert "$SHOTS/keys-00.png" -crop "$(units_geometry 270 66 64 20)" +repage \
    -scale 400% "$SHOTS/wine-dialog-year.png"

  unseen=""
  previous=$SHOTS/keys-00.png
  step=0
  for stop in "${tab_stops[@]}"; do
    read -r id ux uy uw uh <<< "$stop"
    step=$((step + 1))
    xdotool key Tab
    seen=""
    for look in 1 2 3; do
      sleep 0.35
      shot=$SHOTS/keys-$(printf %02d "$step").png
      screenshot "keys-$(printf %02d "$step")" "$win"
      if region_differs "$previous" "$shot" "$ux" "$uy" "$uw" "$uh"; then seen=1; break; fi
    done
    [ -n "$seen" ] || unseen="$unseen $id"
    previous=$shot

    if [ "$id" = 1018 ]; then
      # Space on the normal colour's swatch opens the colour chooser; Escape closes it and the
      # colour stays.
      before=$(pixel "$shot" "$((289 * W / 371))" "$((206 * H / 295))")
      xdotool key space
      if chooser=$(wait_window_named '^Color$'); then
        pass "Space on a swatch opens the colour chooser"
        xdotool key Escape
        for _ in $(seq 1 50); do
          xdotool search --onlyvisible --name '^Color$' >/dev/null 2>&1 || break
          sleep 0.1
        done
        # The next Tab must reach the dialog: on a loaded machine Wine gives the focus back
        # some time after the chooser has gone.
        for _ in $(seq 1 50); do
          [ "$(xdotool getwindowfocus 2>/dev/null)" = "$((win))" ] && break
          sleep 0.1
        done
        sleep 0.5
        screenshot keys-chooser-closed "$win"
        after=$(pixel "$SHOTS/keys-chooser-closed.png" "$((289 * W / 371))" "$((206 * H / 295))")
        if xdotool search --onlyvisible --name '^Color$' >/dev/null 2>&1; then
          fail "Escape left the colour chooser open"
        elif [ "$after" = "$before" ] && [ -n "$(dialog_window)" ]; then
          pass "Escape closes the chooser and the swatch keeps its colour ($after)"
        else
          fail "after Escape in the chooser: swatch $before -> $after, dialog '$(dialog_window)'"
        fi
        previous=$SHOTS/keys-chooser-closed.png
      else
        fail "Space on the swatch opened no colour chooser"
      fi
    fi
  done
  if [ -z "$unseen" ]; then
    pass "each of the ${#tab_stops[@]} Tab moves shows the focus where it lands"
  else
    fail "no focus shown by Tab on:$unseen"
  fi
  xdotool key Escape
  wait_saver 10
fi

# ---------------------------------------------------------------- 150 %
w96=$W h96=$H
stop_wineserver
"$wine_run" reg add "$desktop" /v LogPixels /t REG_DWORD /d 144 /f >/dev/null 2>&1
WINEPREFIX=$SORVANE_WINEPREFIX wineserver -w 2>/dev/null || true
if open_dialog; then
  screenshot wine-root
  /usr/bin/convert "$SHOTS/wine-root.png" -crop "${W}x${H}+${X}+${Y}" +repage "$SHOTS/wine-dialog-150.png"
  rm -f "$SHOTS/wine-root.png"
  if [ -z "$w96" ] || [ -z "$h96" ]; then
    fail "at 144 dpi the dialog is ${W}x${H}, but no size at 96 dpi was measured to compare"
  elif [ "$((W * 100 / w96))" -ge 140 ] && [ "$((H * 100 / h96))" -ge 140 ]; then
    pass "at 144 dpi the dialog is ${W}x${H}, against ${w96}x${h96} at 96"
  else
    fail "at 144 dpi the dialog is ${W}x${H}, against ${w96}x${h96} at 96"
  fi
  normal=$(pixel "$SHOTS/wine-dialog-150.png" "$((289 * W / 371))" "$((206 * H / 295))")
  if [ "$normal" = "srgb(0,178,0)" ]; then pass "the swatches are filled at 144 dpi"; else fail "swatch at 144 dpi: $normal"; fi
  xdotool key Escape
  wait_saver 10
fi
stop_wineserver
"$wine_run" reg delete "$desktop" /v LogPixels /f >/dev/null 2>&1 || true

finish
