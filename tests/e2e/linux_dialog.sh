#!/usr/bin/env bash
# The GTK settings dialog of the Linux program: the failure without a display, its widget tree
# against the dialog's table (gtk_dialog_tests), a screenshot, and saves, cancels and messages
# made by driving the real dialog with xdotool, read back by LoadSettings (tests/load_settings).
# Screenshots: screenshots/linux-dialog*.png.
source "$(dirname "$0")/linux_lib.bash"

export NO_AT_BRIDGE=1   # no accessibility bus on a bare Xvfb
export GSETTINGS_BACKEND=memory  # the colour chooser's own settings stay in the process
LOAD="$SORVANE_BUILD_DIR/tests/load_settings"
PROBE="$WORK/probe.txt"
SETTINGS="$WORK/config/sorvane3d/settings.ini"

write_settings "CountMessage=Old message
"

echo "== no display"
unset DISPLAY
rc=$(exit_code_of "$SAVER" -c)
check "-c without a display gives 1 (got $rc)" [ "$rc" = 1 ]
check "... and says the dialog needs a display" grep -q "settings dialog needs a display" "$WORK/err.txt"
rc=$(exit_code_of "$SAVER")
check "no mode without a display gives 1 too (got $rc)" [ "$rc" = 1 ]
rc=$(exit_code_of "$SAVER" -c -display :7777)
check "-c on a display that does not answer gives 1 (got $rc)" [ "$rc" = 1 ]
check "... and names it" grep -qF 'cannot open the display ":7777"' "$WORK/err.txt"
check "nothing was saved" grep -q "^CountMessage=Old message$" "$SETTINGS"

start_xvfb || exit 1

echo "== the widget tree against the table"
if "$SORVANE_BUILD_DIR/tests/gtk_dialog_tests" >"$WORK/gtk_tests.txt" 2>&1; then
  pass "gtk_dialog_tests: $(grep -c '^\[       OK' "$WORK/gtk_tests.txt") tests"
else
  cat "$WORK/gtk_tests.txt"; fail "gtk_dialog_tests"
fi

# ---------------------------------------------------------------- driving the dialog
# field ID COLUMN: one column of the control's probe line (3 sensitive, 4 active, 5 value,
# 6..9 x y width height, 10 label, 11 text).
field() { awk -F'\t' -v id="$1" -v col="$2" '$1 == id { print $col }' "$PROBE"; }

# wait_field ID COLUMN VALUE: until the probe shows it, 5 s at most.
wait_field() {
  local i
  for i in $(seq 1 50); do
    [ -f "$PROBE" ] && [ "$(field "$1" "$2")" = "$3" ] && return 0
    sleep 0.1
  done
  echo "  control $1 column $2 is '$(field "$1" "$2")', wanted '$3'"
  return 1
}

click() {  # click ID: a left click in the middle of the control
  local x y
  x=$(awk -F'\t' -v id="$1" '$1 == id { print $6 + int($8 / 2) }' "$PROBE")
  y=$(awk -F'\t' -v id="$1" '$1 == id { print $7 + int($9 / 2) }' "$PROBE")
  xdotool mousemove --sync "$x" "$y" click 1
}

type_into() {  # type_into ID TEXT: replaces the entry's text
  click "$1"
  xdotool key --clearmodifiers ctrl+a
  xdotool type --delay 20 "$2"
}

wait_message() {  # wait_message TEXT: the probe lists a message box with this text
  local i
  for i in $(seq 1 50); do
    awk -F'\t' -v text="$1" '$1 == "message" && $3 == text { found = 1 } END { exit !found }' \
      "$PROBE" 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}

dismiss_box() {  # dismiss_box TITLE: presses Return in the message box with that title
  local id
  id=$(wait_window_named "^$1\$") || return 1
  xdotool windowfocus --sync "$id" key Return
}

open_dialog() {  # open_dialog [ARGS...]: sets DIALOG_PID and DIALOG_WINDOW
  rm -f "$PROBE"
  SORVANE3D_DIALOG_PROBE="$PROBE" "$SAVER" -c "$@" >"$WORK/dialog.out" 2>"$WORK/dialog.err" &
  DIALOG_PID=$!
  local i
  for i in $(seq 1 100); do [ -s "$PROBE" ] && break; sleep 0.1; done
  DIALOG_WINDOW=$(wait_window_named "^Sorvane 3D Settings\$")
  [ -s "$PROBE" ] && [ -n "$DIALOG_WINDOW" ]
}

echo "== the dialog as it opens"
check "-c opens the dialog" open_dialog
check "37 controls in the probe" [ "$(grep -c -v '^message' "$PROBE")" = 37 ]
screenshot linux-dialog "$DIALOG_WINDOW"
echo "  screenshot: $SHOTS/linux-dialog.png"
check "the stored message is shown" wait_field 1009 11 "Old message"
check "12-hour clock waits for the clock" wait_field 1025 3 0
check "the frame-rate limit reads out its default" wait_field 1036 11 "40 a second (default)"
# The labels are the words painted beside the controls in the Windows dialog's artwork.
python3 - "$SORVANE_SOURCE_DIR/tools/make_dialog_background.py" >"$WORK/labels.txt" <<'EOF'
import ast, sys
tree = ast.parse(open(sys.argv[1]).read())
for node in tree.body:
    if isinstance(node, ast.Assign) and node.targets[0].id == "LABELS":
        for key, value in zip(node.value.keys, node.value.values):
            print("%d\t%s" % (key.value, value.elts[0].value.replace("\n", " ")))
EOF
mismatches=$(awk -F'\t' 'NR == FNR { want[$1] = $2; next } ($1 in want) && want[$1] != $10 { print $1 ": " $10 " / " want[$1] }' "$WORK/labels.txt" "$PROBE")
check "every label as the Windows artwork names it ($(wc -l <"$WORK/labels.txt") compared)" [ -z "$mismatches" ]
[ -n "$mismatches" ] && echo "$mismatches"

echo "== a save made by clicks and keys"
click 1021
check "a click on Show the clock enables 12-hour clock" wait_field 1025 3 1
click 1025
check "... which then takes a click" wait_field 1025 4 1
click 1003
check "Flat 2D rain disables forward movement" wait_field 1001 3 0
check "... and camera rotation" wait_field 1023 3 0
click 1004
check "3D scene enables them again" wait_field 1023 3 1
click 1002
check "sideways movement set" wait_field 1002 4 1
click 1005
xdotool key End Left Left
check "glyph size: End, Left, Left gives 38" wait_field 1005 5 38
click 1006
xdotool key Home Page_Down
check "line density: Home, Page Down gives 110" wait_field 1006 5 110
click 1035
xdotool key End
check "frame-rate limit: End gives 240" wait_field 1035 5 240
check "... read out as 240 a second" wait_field 1036 11 "240 a second"
xdotool key Home
check "frame-rate limit: Home gives 0" wait_field 1035 5 0
check "... read out as No limit" wait_field 1036 11 "No limit"
type_into 1009 "The sky falls in..."
type_into 1010 "31"
type_into 1011 "13"
type_into 1012 "2031"
click 1
check "month 13: the month message" wait_message "Please enter a valid month! (1-12)"
check "... the box closes on Return" dismiss_box Error
check "... and the dialog stays open" still_running "$DIALOG_PID"
type_into 1011 "2"
xdotool key Return   # Return in a field saves, as the default button does
check "day 31 of February: the day message" wait_message "Please enter a valid day of the month!"
dismiss_box Error
check "nothing saved while a check fails" grep -q "^CountMessage=Old message$" "$SETTINGS"
type_into 1010 "28"
xdotool key Return
wait_exit "$DIALOG_PID" 10; rc=$?
check "Save ends the dialog with 0 (got $rc)" [ "$rc" = 0 ]
"$LOAD" >"$WORK/loaded.txt"
for expected in "Show Clock=1" "12Hr Clock=1" "2DMode=0" "SidewaysMotion=1" "GlyphSize=38" \
                "NumLines=110" "CountMessage=The sky falls in..." "CountToDay=28" \
                "CountToMonth=1" "CountToYear=2031" "BGCR=200" "ForwardMotion=1" "MaxFPS=0"; do
  check "LoadSettings reads back $expected" grep -qxF "$expected" "$WORK/loaded.txt"
done

echo "== colours and the picture folder"
mkdir -p "$WORK/bmp only" "$WORK/empty"
cp "$SORVANE_SOURCE_DIR/resources/bitmaps/101-dot.bmp" "$WORK/bmp only/dot.bmp"
choose_folder() {  # choose_folder PATH: the folder chooser of 1030, the path typed
  local id
  click 1030
  id=$(wait_window_named "^Picture folder\$") || return 1
  xdotool windowfocus --sync "$id" key ctrl+l
  xdotool type --delay 20 "$1"
  xdotool key Return
}
open_dialog
click 1018
chooser=$(wait_window_named "^Normal colour\$")
check "the normal swatch opens the colour chooser" [ -n "$chooser" ]
screenshot linux-dialog-colour "$chooser"
# A double click on the first of the 16 custom colours (green 255) chooses it.
xdotool mousemove --window "$chooser" 35 27 click --repeat 2 --delay 80 1
check "the chosen colour is in the swatch" wait_field 1018 5 "#00ff00"
click 1031
chooser=$(wait_window_named "^Background colour\$")
xdotool windowfocus --sync "$chooser" key Escape
sleep 0.5
check "a cancelled chooser changes nothing" wait_field 1031 5 "#c80096"
click 1026
check "My pictures enables the folder button" wait_field 1030 3 1
choose_folder "$WORK/bmp only"
check "the folder button shows the folder" wait_field 1030 11 "$WORK/bmp only/"
click 1
wait_exit "$DIALOG_PID" 10; rc=$?
check "saved (got $rc)" [ "$rc" = 0 ]
"$LOAD" >"$WORK/loaded.txt"
for expected in "Col1R=0" "Col1G=255" "Col1B=0" "BGCR=200" "Show My Pics=1" \
                "Picture Path=$WORK/bmp only/"; do
  check "LoadSettings reads back $expected" grep -qxF "$expected" "$WORK/loaded.txt"
done
open_dialog
# A path the store could not read back (over 258 bytes with its separator) is refused.
long="$WORK/$(printf 'a%.0s' $(seq 1 120))/$(printf 'b%.0s' $(seq 1 140))"
mkdir -p "$long"
choose_folder "$long"
check "a folder path too long to store: the message" \
  wait_message "The folder's path is too long (at most 258 characters)."
dismiss_box "Picture folder"
check "... and the folder stays" wait_field 1030 11 "$WORK/bmp only/"
choose_folder "$WORK/empty"
check "the empty folder chosen" wait_field 1030 11 "$WORK/empty/"
click 1
check "a folder without pictures: the warning" \
  wait_message "There are no JPG, GIF or BMP files in the directory you selected!"
check "... under its caption" grep -qF "$(printf "message\tCan't find any picture files!\t")" "$PROBE"
dismiss_box "Can't find any picture files!"
wait_exit "$DIALOG_PID" 10; rc=$?
check "... and the save goes on (got $rc)" [ "$rc" = 0 ]
"$LOAD" >"$WORK/loaded.txt"
check "... with My pictures off" grep -qxF "Show My Pics=0" "$WORK/loaded.txt"
check "... and the folder kept" grep -qxF "Picture Path=$WORK/empty/" "$WORK/loaded.txt"

echo "== a save that fails"
mv "$SETTINGS" "$WORK/kept.ini"
mkdir "$SETTINGS"   # a folder where the file should be: the store cannot replace it (even as root)
# The probe lists a box's text on one line, its line breaks as spaces.
save_box="The settings could not be saved to $SETTINGS: Is a directory.  The dialog stays open: press OK to try again, or Cancel to close it without saving."
open_dialog
type_into 1009 "Kept for a retry"
click 1
check "the box names the file and the reason" wait_message "$save_box"
check "... captioned Sorvane 3D" grep -qF "$(printf 'message\tSorvane 3D\t')" "$PROBE"
check "... and closes on Return" dismiss_box "Sorvane 3D"
dialog_shown() { wait_window_named "^Sorvane 3D Settings\$" >/dev/null; }
check "... and the dialog stays open" dialog_shown
check "... with the edit" wait_field 1009 11 "Kept for a retry"
check "... in the same process" still_running "$DIALOG_PID"
rmdir "$SETTINGS"
mv "$WORK/kept.ini" "$SETTINGS"
click 1
wait_exit "$DIALOG_PID" 10; rc=$?
check "OK again once the file can be written saves and ends with 0 (got $rc)" [ "$rc" = 0 ]
check "... with the edit" grep -qxF "CountMessage=Kept for a retry" "$SETTINGS"

cp "$SETTINGS" "$WORK/kept.ini"
rm "$SETTINGS"
mkdir "$SETTINGS"
open_dialog
click 1
check "another failed save" wait_message "$save_box"
dismiss_box "Sorvane 3D"
wait_field 1009 11 "Kept for a retry" >/dev/null
click 2
wait_exit "$DIALOG_PID" 10; rc=$?
check "Cancel after it ends the dialog with 1 (got $rc)" [ "$rc" = 1 ]
check "... and leaves the folder as it was" [ -d "$SETTINGS" ]
rmdir "$SETTINGS"
mv "$WORK/kept.ini" "$SETTINGS"

echo "== cancel forgets"
cp "$SETTINGS" "$WORK/before.ini"
open_dialog
click 1008
check "pictures off in the dialog" wait_field 1007 3 0
type_into 1009 "Never stored"
xdotool key Escape
wait_exit "$DIALOG_PID" 10; rc=$?
check "Escape ends the dialog with 0 (got $rc)" [ "$rc" = 0 ]
check "... and the file is as it was" cmp -s "$SETTINGS" "$WORK/before.ini"
open_dialog
kill -TERM "$DIALOG_PID"
wait_exit "$DIALOG_PID" 10; rc=$?
check "SIGTERM ends it with 0 (got $rc), nothing saved" \
  [ "$rc" = 0 ] && cmp -s "$SETTINGS" "$WORK/before.ini"

finish
