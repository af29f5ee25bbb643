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
# Template 2003's 45, the monitor choice's four in place of "Attempt Stretch".
check "48 controls in the probe" [ "$(grep -c -v '^message' "$PROBE")" = 48 ]
screenshot linux-dialog "$DIALOG_WINDOW"
echo "  screenshot: $SHOTS/linux-dialog.png"
check "the stored message is shown" wait_field 1009 11 "Old message"
check "12-hour clock waits for the clock" wait_field 1025 3 0
check "the frame-rate limit reads out its default" wait_field 1036 11 "40 a second (default)"
check "... and the one on battery its own" wait_field 1053 11 "20 a second on battery (default)"
check "the screen never goes black by default" wait_field 1054 11 "0"
check "lighter drawing on a software renderer is on by default" wait_field 1055 4 1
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
check "a file stored without the monitor mode shows what Attempt Stretch meant" \
  wait_field 1040 4 1
check "... and the overlays box disabled" wait_field 1043 3 0
click 1042
check "each monitor its own rain enables it" wait_field 1043 3 1
click 1040
check "one rain across all monitors disables the overlays box" wait_field 1043 3 0
click 1042
check "each monitor its own rain enables it again" wait_field 1043 3 1
click 1043
check "... which then takes a click" wait_field 1043 4 1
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
click 1052
xdotool key Home
check "the limit on battery: Home gives 0" wait_field 1052 5 0
check "... read out as As on mains" wait_field 1053 11 "As on mains"
click 1055
check "lighter drawing on a software renderer cleared" wait_field 1055 4 0
type_into 1054 "1441"
click 1
check "1441 minutes before black: the message" \
  wait_message "Please enter the minutes before the screen goes black, from 0 (never) to 1440!"
dismiss_box Error
type_into 1054 "45"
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
                "CountToMonth=1" "CountToYear=2031" "BGCR=200" "ForwardMotion=1" "MaxFPS=0" \
                "Monitor Mode=2" "Overlays On Every Monitor=1" "Attempt Stretch=1" \
                "Battery FPS=0" "Blank After Minutes=45" "Software Renderer Savings=0"; do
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

echo "== a folder missing or empty when the dialog opens"
cp "$SETTINGS" "$WORK/before-folders.ini"
# WHAT|FOLDER: the stored folder (with My pictures on) is shown and kept; the save warns.
while IFS='|' read -r what folder; do
  write_settings "Show My Pics=1
Picture Path=$folder
"
  open_dialog </dev/null
  check "$what: the folder button shows the stored folder" wait_field 1030 11 "$folder"
  check "$what: ... with My pictures on" wait_field 1026 4 1
  click 1
  check "$what: Save warns that it holds no pictures" \
    wait_message "There are no JPG, GIF or BMP files in the directory you selected!"
  dismiss_box "Can't find any picture files!"
  wait_exit "$DIALOG_PID" 10; rc=$?
  check "$what: ... and saves (got $rc)" [ "$rc" = 0 ]
  check "$what: ... the folder as stored" grep -qxF "Picture Path=$folder" "$SETTINGS"
  check "$what: ... with My pictures off, as the warning says" grep -qxF "Show My Pics=0" "$SETTINGS"
done <<FOLDERS
a missing folder|$WORK/unplugged/
an empty folder|$WORK/empty/
FOLDERS
# --set of a folder that is missing: the run falls back, the dialog saves the value given.
write_settings ""
open_dialog --set "Picture Path=$WORK/gone"
check "--set of a missing folder: shown as given" wait_field 1030 11 "$WORK/gone/"
click 1
wait_exit "$DIALOG_PID" 10; rc=$?
check "... and saved as given (got $rc)" grep -qxF "Picture Path=$WORK/gone/" "$SETTINGS"

# A relative HOME without XDG_CONFIG_HOME: the file is where HOME named it at the start, and no
# settings tree is made inside the picture folder the dialog shows.
home_file="$WORK/start/rel/home/.config/sorvane3d/settings.ini"
mkdir -p "$(dirname "$home_file")"
printf '[Sorvane3D]\nShow My Pics=1\nPicture Path=%s\n' "$WORK/bmp only/" >"$home_file"
saved_config=$XDG_CONFIG_HOME
unset XDG_CONFIG_HOME
cd "$WORK/start"
HOME=rel/home open_dialog
cd - >/dev/null
export XDG_CONFIG_HOME=$saved_config
check "a relative HOME: the dialog shows its file's folder" wait_field 1030 11 "$WORK/bmp only/"
type_into 1009 "Saved at home"
click 1
wait_exit "$DIALOG_PID" 10; rc=$?
check "... Save ends with 0 (got $rc)" [ "$rc" = 0 ]
check "... into the file at the absolute path" grep -qxF "CountMessage=Saved at home" "$home_file"
check "... and nothing inside the picture folder" [ ! -e "$WORK/bmp only/rel" ]
cp "$WORK/before-folders.ini" "$SETTINGS"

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
open_dialog
click 1
check "a third failed save" wait_message "$save_box"
dismiss_box "Sorvane 3D"
kill -TERM "$DIALOG_PID"
wait_exit "$DIALOG_PID" 10; rc=$?
check "SIGTERM after it ends the dialog with 1 too (got $rc)" [ "$rc" = 1 ]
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
check "SIGTERM ends it with 0 (got $rc)" [ "$rc" = 0 ]
check "... and nothing is saved" cmp -s "$SETTINGS" "$WORK/before.ini"

echo "== mnemonics: Alt and the underlined key"
write_settings ""
cp "$SETTINGS" "$WORK/before.ini"
open_dialog
keys=$(awk -F'\t' '$1 != "message" && $12 != "-" { print $12 }' "$PROBE")
check "the controls have keys ($(echo "$keys" | wc -w))" [ -n "$keys" ]
check "... no two the same" [ -z "$(echo "$keys" | sort | uniq -d)" ]
xdotool windowfocus --sync "$DIALOG_WINDOW"
xdotool keydown alt; sleep 0.3
screenshot linux-dialog-mnemonics "$DIALOG_WINDOW"   # the keys underlined while Alt is down
xdotool keyup alt
glyphs=$(field 1005 5)
# KEY ID EFFECT WHAT: Alt and KEY focuses ID and flips it, chooses it or only focuses it.
while read -r key id effect what; do
  want=$(field "$id" 4)
  case $effect in
    flips) want=$((1 - want)) ;;
    chooses) want=1 ;;
  esac
  xdotool key --clearmodifiers "alt+$key"
  check "Alt+$key $effect $what" wait_field "$id" 4 "$want"
  check "... and focuses it" wait_field "$id" 13 1
done <<'EOF'
k 1021 flips Show the clock
1 1025 flips 12-hour clock, which the clock enabled
2 1003 chooses Flat 2D rain
3 1004 chooses 3D scene again
g 1005 focuses Glyph size
EOF
xdotool key Right
check "... whose scale then takes the arrow keys" wait_field 1005 5 $((glyphs + 1))
xdotool key --clearmodifiers alt+n
chooser=$(wait_window_named "^Normal colour\$")
check "Alt+n opens the normal colour's chooser" [ -n "$chooser" ]
xdotool windowfocus --sync "$chooser" key Escape
sleep 0.5
xdotool windowfocus --sync "$DIALOG_WINDOW" key --clearmodifiers alt+m
check "Alt+m focuses the countdown message" wait_field 1009 13 1
xdotool key Escape
wait_exit "$DIALOG_PID" 10; rc=$?
check "Escape still cancels (got $rc)" [ "$rc" = 0 ]
check "... and nothing was saved" cmp -s "$SETTINGS" "$WORK/before.ini"

echo "== a message box shows its icon"
wait_message_icon() {  # wait_message_icon TEXT ICON: the probe lists the box showing ICON
  local i
  for i in $(seq 1 50); do
    awk -F'\t' -v text="$1" -v icon="$2" '$1 == "message" && $3 == text && $4 == icon { found = 1 }
      END { exit !found }' "$PROBE" 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}
open_dialog
type_into 1011 "13"
xdotool key Return
check "month 13: the box shows the error icon" \
  wait_message_icon "Please enter a valid month! (1-12)" dialog-error
box=$(wait_window_named "^Error\$")
screenshot linux-dialog-message "$box"
dismiss_box Error
xdotool windowfocus --sync "$DIALOG_WINDOW" key Escape
wait_exit "$DIALOG_PID" 10

echo "== a large font"
# At twice the font size the groups are wider than the 1024 x 768 screen.
GDK_DPI_SCALE=2 open_dialog
screenshot linux-dialog-large-font
eval "$(xdotool getwindowgeometry --shell "$DIALOG_WINDOW")"
check "the window fits the screen (${WIDTH}x$HEIGHT at $X,$Y)" \
  awk -v x="$X" -v y="$Y" -v w="$WIDTH" -v h="$HEIGHT" \
  'BEGIN { exit !(x >= 0 && y >= 0 && x + w <= 1024 && y + h <= 768) }'
short=$(awk -F'\t' '$1 != "message" && ($8 < $14 || $9 < $15) { print $1 ": " $8 "x" $9 " of " $14 "x" $15 }' "$PROBE")
check "no control has less room than it asks for" [ -z "$short" ]
[ -n "$short" ] && echo "$short"
on_screen() {  # on_screen ID: the control lies wholly on the screen
  awk -F'\t' -v id="$1" '$1 == id { found = $6 >= 0 && $7 >= 0 && $6 + $8 <= 1024 && $7 + $9 <= 768 }
    END { exit !found }' "$PROBE"
}
beyond_screen() { ! on_screen "$1"; }
check "Pictures in relief lies beyond the screen's edge: the groups scroll" beyond_screen 1022
for id in 1 2 1029; do
  check "the button $id below the groups is on the screen" on_screen "$id"
done
xdotool windowfocus --sync "$DIALOG_WINDOW" key --clearmodifiers alt+i
check "Alt+i checks Pictures in relief" wait_field 1022 4 1
check "... and scrolls it onto the screen" on_screen 1022
screenshot linux-dialog-large-font-scrolled
xdotool key Escape
wait_exit "$DIALOG_PID" 10; rc=$?
check "... and Escape cancels (got $rc)" [ "$rc" = 0 ]

echo "== -c leaves no bus behind"
mkdir -p "$WORK/bin" "$WORK/runtime"
chmod 700 "$WORK/runtime"
# A dbus-launch that only notes that it was asked: without a bus, GLib and libdbus look for one on
# PATH (libdbus first beside itself, where a desktop's real one would start a daemon that stays).
cat >"$WORK/bin/dbus-launch" <<EOF
#!/bin/sh
echo "dbus-launch \$*" >>"$WORK/autolaunch.txt"
exit 1
EOF
# with-runtime-bus COMMAND...: a bus at \$XDG_RUNTIME_DIR/bus and none named in the environment,
# as a systemd user session gives it.
cat >"$WORK/bin/with-runtime-bus" <<'EOF'
#!/bin/sh
dbus-daemon --session --nofork --address="unix:path=$XDG_RUNTIME_DIR/bus" &
bus=$!
for i in $(seq 1 50); do [ -S "$XDG_RUNTIME_DIR/bus" ] && break; sleep 0.1; done
"$@"
rc=$?
kill "$bus"; wait "$bus"; rm -f "$XDG_RUNTIME_DIR/bus"
exit "$rc"
EOF
chmod +x "$WORK/bin/dbus-launch" "$WORK/bin/with-runtime-bus"
marked() {  # marked MARK: "pid name" of every process whose environment holds MARK
  local p
  for p in /proc/[0-9]*; do
    grep -qzxF "$1" "$p/environ" 2>/dev/null && echo "${p#/proc/} $(cat "$p/comm" 2>/dev/null)"
  done
}
none_marked() {  # none_marked MARK: within 5 s no such process is left
  local i
  for i in $(seq 1 50); do [ -z "$(marked "$1")" ] && return 0; sleep 0.1; done
  marked "$1" | sed 's/^/  left: /'
  return 1
}
# The rows with a bus need dbus-daemon, and at-spi2-core for the accessibility bus; a minimal
# system may have neither.
have_bus=yes have_a11y=yes
command -v dbus-run-session >/dev/null && command -v dbus-daemon >/dev/null || have_bus=no
[ -f /usr/share/dbus-1/services/org.a11y.Bus.service ] || have_a11y=no
# NAME|WRAPPER|ACCESSIBILITY: -c run through WRAPPER, without DBUS_SESSION_BUS_ADDRESS or
# NO_AT_BRIDGE; whether the accessibility bus starts.
while IFS='|' read -r name wrapper a11y; do
  if [ -n "$wrapper" ] && [ "$have_bus" = no ]; then
    echo "  $name: left out, dbus-daemon is not installed"
    continue
  fi
  mark="SORVANE3D_BUS_TEST=$name $$"
  rm -f "$WORK/autolaunch.txt"
  # shellcheck disable=SC2086  # the wrapper is words
  env -u DBUS_SESSION_BUS_ADDRESS -u NO_AT_BRIDGE XDG_RUNTIME_DIR="$WORK/runtime" \
    PATH="$WORK/bin:$PATH" "$mark" $wrapper "$SAVER" -c >"$WORK/bus.err" 2>&1 &
  pid=$!
  window=$(wait_window_named "^Sorvane 3D Settings\$")
  check "$name: the dialog opens" [ -n "$window" ]
  sleep 1
  launchers=$(marked "$mark" | grep -c "at-spi-bus-laun")
  if [ "$a11y" = yes ] && [ "$have_a11y" = no ]; then
    echo "  $name: at-spi2-core is not installed, so accessibility is not looked for"
  elif [ "$a11y" = yes ]; then
    check "$name: accessibility is on (the bus started at-spi-bus-launcher)" [ "$launchers" -ge 1 ]
  else
    check "$name: no accessibility bus (got $launchers launchers)" [ "$launchers" = 0 ]
  fi
  xdotool windowfocus --sync "$window" key Escape
  wait_exit "$pid" 10; rc=$?
  check "$name: Escape ends it with 0 (got $rc)" [ "$rc" = 0 ]
  check "$name: no process it started is left" none_marked "$mark"
  check "$name: no bus was autolaunched" [ ! -s "$WORK/autolaunch.txt" ]
  [ -s "$WORK/autolaunch.txt" ] && cat "$WORK/autolaunch.txt"
done <<'EOF'
no session bus||no
a session bus by address|dbus-run-session --|yes
a session bus at XDG_RUNTIME_DIR/bus|with-runtime-bus|yes
EOF

finish
