#!/usr/bin/env bash
# The hack in the real xscreensaver 6, run as an ordinary user: its settings tool (driven under
# Xvfb) reads every value of our entry back, saves the entry wrapped across lines as it always
# does (inside quoted values too), reads that again with the same values; the daemon runs the
# saved entry, the saver draws with its options (the wrapped message and folder read whole), and
# a hack the daemon stops ends as it expects. Screenshots: screenshots/linux-xscreensaver-*.
source "$(dirname "$0")/linux_lib.bash"
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

make_test_user
mkdir -p "$WORK/bin" "$WORK/hack-config" "$WORK/empty-config"
cp "$SAVER" "$WORK/bin/sorvane3d"
HACK="$WORK/bin/sorvane3d"
# The settings tool reads hack pages only from its built-in folder: ours is mounted over it in a
# mount namespace of the tool's own, so the machine's folder is left alone. In a chroot, whose /
# is no mount point, no namespace can be made private: there our page goes into the folder for
# the test's length, and what stood there before comes back at exit.
cp "$SORVANE_SOURCE_DIR/packaging/sorvane3d.xml" "$WORK/hack-config/"
CONFIG_DIR=/usr/share/xscreensaver/config
[ -d "$CONFIG_DIR" ] || { echo "xscreensaver-data is not installed"; exit 1; }
if unshare -m true 2>/dev/null; then
  with_our_page=(unshare -m sh -c 'mount --bind "$1" "$2" && shift 2 && exec "$@"' sh
                 "$WORK/hack-config" "$CONFIG_DIR")
else
  echo "  no private mount namespace here (a chroot?): our page goes into $CONFIG_DIR until exit"
  page="$CONFIG_DIR/sorvane3d.xml"
  if [ -e "$page" ]; then
    cp -p "$page" "$WORK/saved-page.xml"
    at_exit "cp -p '$WORK/saved-page.xml' '$page'"
  else
    at_exit "rm -f '$page'"
  fi
  cp "$WORK/hack-config/sorvane3d.xml" "$page"
  with_our_page=()
fi

# Longer than a wrapped line holds, so the tool breaks them. The folder holds a picture that
# shows in the frames compared below.
MESSAGE="Sorvane says that the new year starts in just a few more days"
FOLDER="$WORK/pictures of the summer, by the sea"
mkdir -p "$FOLDER"
cp "$(ls "$SORVANE_SOURCE_DIR"/resources/pictures/*.jpg | head -n1)" "$FOLDER/beach.jpg"
# One line, as a person would write it (the description names it in the tool's list); the tool
# rewrites it.
cat >"$TEST_HOME/.xscreensaver" <<EOF
timeout:	0:30:00
cycle:		0:30:00
lock:		False
fade:		False
unfade:		False
splash:		False
mode:		one
selected:	0
programs:								      \\
  "Sorvane 3D"  $HACK --root --numlines 800 --2d --color '#ffff00' --highlight '#ffffff' --background '#c80096' --clock --count-to 2027-01-01 --message '$MESSAGE' --my-pictures --only-my-pictures --picture-folder '$FOLDER' --no-rotate --max-fps 30 \\n\\
EOF
chown "$TEST_UID:$TEST_UID" "$TEST_HOME/.xscreensaver"

# Our entry, the first of programs:, joined as xscreensaver's resource reader joins it: each
# backslash-newline removed, the next line's indentation kept.
entry_text() {
  awk '/^programs:/ { on = 1; next }
       on { line = $0; last = line ~ /\\n\\$/
            sub(/\\n\\$/, "", line); sub(/\\$/, "", line); printf "%s", line
            if (last) exit }' "$TEST_HOME/.xscreensaver"
}
entry_lines() {
  awk '/^programs:/ { on = 1; next } on { n++; if ($0 ~ /\\n\\$/) { print n; exit } }' \
    "$TEST_HOME/.xscreensaver"
}

start_xvfb 1600x1000 || exit 1

start_xscreensaver

# save_in_settings_tool NAME: opens the tool, our hack's settings dialog, presses Save, closes.
save_in_settings_tool() {
  local before tool main dialog geometry w h i
  before=$(cat "$TEST_HOME/.xscreensaver")
  "${with_our_page[@]}" setpriv --reuid="$TEST_UID" --regid="$TEST_UID" --clear-groups \
    env -i HOME="$TEST_HOME" DISPLAY="$DISPLAY" PATH=/usr/bin:/bin LANG=C.UTF-8 \
    xscreensaver-settings >"$WORK/settings-$1.log" 2>&1 &
  tool=$!
  main=$(wait_window_named "^XScreenSaver: ")
  if [ -z "$main" ]; then
    echo "  the settings tool shows no window; it said:"
    sed 's/^/    /' "$WORK/settings-$1.log"
    kill "$tool" 2>/dev/null
    return 1
  fi
  sleep 2  # laid out, our hack selected
  screenshot "linux-xscreensaver-$1-tool"
  eval "$(xdotool getwindowgeometry --shell "$main")"
  # "Settings..." sits 403 by 116 pixels from the window's lower right corner.
  xdotool mousemove --window "$main" $((WIDTH - 403)) $((HEIGHT - 116)) click 1
  dialog=""
  for i in $(seq 1 50); do
    dialog=$(xdotool search --onlyvisible --name "Sorvane 3D Settings" | grep -vx "$main" | head -n1)
    [ -n "$dialog" ] && break
    sleep 0.1
  done
  [ -n "$dialog" ] || { echo "  no settings dialog"; kill "$tool"; return 1; }
  DIALOG_TITLE=$(xdotool getwindowname "$dialog")
  xdotool windowmove "$dialog" 0 0   # it opens beside the main window, off the screen
  sleep 1
  eval "$(xdotool getwindowgeometry --shell "$dialog")"
  /usr/bin/import -window "$dialog" "$SHOTS/linux-xscreensaver-$1-dialog.png"
  # "Save" sits 59 by 21 pixels from the dialog's lower right corner.
  xdotool mousemove --window "$dialog" $((WIDTH - 59)) $((HEIGHT - 21)) click 1
  for i in $(seq 1 30); do
    [ "$(cat "$TEST_HOME/.xscreensaver")" != "$before" ] && break
    sleep 0.1
  done
  sleep 0.5
  kill "$tool" 2>/dev/null
  wait "$tool" 2>/dev/null
  return 0
}

echo "== the settings tool saves our one-line entry"
DIALOG_TITLE=""  # what the tool's dialog is titled, once it opens
check "the tool's dialog opens and saves" save_in_settings_tool first
check "the dialog is titled from the page's label (got \"$DIALOG_TITLE\")" \
  [ "$DIALOG_TITLE" = "XScreenSaver: Sorvane 3D Settings" ]
first=$(entry_text)
echo "  saved entry: $(grep -n -A12 "^programs:" "$TEST_HOME/.xscreensaver" | sed -n 2,8p | tr -s '\t ' ' ')"
check "the entry keeps the name the tool's list shows" grep -q '^[[:space:]]*"Sorvane 3D"' <<<"$first"
lines=$(entry_lines)
check "the saved entry is wrapped across lines (got ${lines:-0})" [ "${lines:-0}" -ge 3 ]
check "... with a line break inside a quoted value" \
  grep -Eq '^[^"]*("[^"]*"[^"]*)*"[^"]*\\$' <(awk '/^programs:/{on=1;next} on' "$TEST_HOME/.xscreensaver" | head -n "${lines:-1}")
for option in "--numlines 800" "--2d" "--clock" "--no-rotate" "--count-to 2027-01-01" \
  "--color \"#ffff00\"" "--highlight \"#ffffff\"" "--background \"#c80096\"" "--max-fps 30"; do
  check "the tool read back and kept $option" grep -qF -- " $option" <<<"$(tr -s ' \t' ' ' <<<"$first")"
done

echo "== reading the saved entry back gives the same values"
check "the tool opens and saves again" save_in_settings_tool second
second=$(entry_text)
check "the entry is unchanged by the second save" [ "$first" = "$second" ]

echo "== the daemon runs the saved entry"
# A daemon of its own for the run: the one the tool talked to does not always hear -activate
# afterwards when the machine is busy.
as_test_user xscreensaver-command -exit >/dev/null 2>&1
wait_exit "$DAEMON_PID" 10
start_xscreensaver
if blank_with_xscreensaver linux-xscreensaver-running 1600x1000+0+0 "#C80096" 0.4; then
  pass "the screen shows the background colour"
else
  fail "the screen shows the background colour"
  tail -n 20 "$WORK/daemon.log"
fi
# The rain fills in over the first seconds.
for i in $(seq 1 20); do
  share=$(green_share "$SHOTS/linux-xscreensaver-running.png" 0.5)
  awk -v s="$share" 'BEGIN { exit !(s >= 0.005) }' && break
  sleep 0.5
  screenshot linux-xscreensaver-running
done
echo "  share of bright glyph pixels: $share"
check "... and the glyphs in their colours" awk -v s="$share" 'BEGIN { exit !(s >= 0.005) }'
hack_pid=$(pgrep -u "$TEST_UID" -f "^$HACK " | head -n1)
check "the hack is running" [ -n "$hack_pid" ]
check "the daemon reports no crash" bash -c "! grep -i crashed '$WORK/daemon.log'"

# What the hack was given, word by word, and what those words mean: rendered offscreen with the
# words the daemon passed and with the same options typed plainly, the frames are identical.
mapfile -d '' given < <(cat "/proc/$hack_pid/cmdline" 2>/dev/null)
message_word=""
folder_word=""
for ((i = 1; i < ${#given[@]}; i++)); do
  [ "${given[i - 1]}" = "--message" ] && message_word=${given[i]}
  [ "${given[i - 1]}" = "--picture-folder" ] && folder_word=${given[i]}
done
printf '  the message word: %q\n  the folder word: %q\n' "$message_word" "$folder_word"
check "the message reached the hack with the tool's line break in it" \
  grep -q $'\t' <<<"$message_word"
check "... and so did the folder" grep -q $'\t' <<<"$folder_word"
# Frame 240 is 24 s in: the first picture is showing.
render_options=(--render "$WORK/frames-given" --frames 240 --every 240 --step 0.1 --size 480x270
  --seed 5 --time "2026-12-31 23:59:00")
words=()
for word in "${given[@]:1}"; do [ "$word" = "--root" ] || words+=("$word"); done
XDG_CONFIG_HOME="$WORK/empty-config" "$SAVER" "${words[@]}" "${render_options[@]}" 2>"$WORK/r1.err"
check "the given words render (got $?)" [ -f "$WORK/frames-given/frame-00240.png" ]
plain=(--numlines 800 --2d --color '#ffff00' --highlight '#ffffff' --background '#c80096' --clock
  --count-to 2027-01-01 --message "$MESSAGE" --my-pictures --only-my-pictures
  --picture-folder "$FOLDER" --no-rotate --max-fps 30)
# render NAME OPTION...: frame 240 of the options, to $WORK/frames-NAME.
render() {
  local name=$1
  shift
  render_options[1]="$WORK/frames-$name"
  XDG_CONFIG_HOME="$WORK/empty-config" "$SAVER" "$@" "${render_options[@]}" 2>"$WORK/r-$name.err"
}
# differing_pixels NAME NAME: how many pixels of their frames 240 differ.
differing_pixels() {
  /usr/bin/compare -metric AE "$WORK/frames-$1/frame-00240.png" "$WORK/frames-$2/frame-00240.png" \
    null: 2>&1
}
render plain "${plain[@]}"
cp "$WORK/frames-given/frame-00240.png" "$SHOTS/linux-xscreensaver-options.png" 2>/dev/null
difference=$(differing_pixels given plain)
check "... the same frame as the plain options (differing pixels: $difference)" \
  [ "$difference" = 0 ]
render no-folder "${plain[@]}" --picture-folder "$WORK/no such folder"
difference=$(differing_pixels no-folder plain)
check "... in which the folder's picture shows (without it $difference pixels differ)" \
  [ "$difference" != 0 ]
# The page marks what flat rain ignores "(3D only)".
render flat-3d-options "${plain[@]}" --no-forward --sideways --rotate --3d-pictures
difference=$(differing_pixels flat-3d-options plain)
check "flat rain ignores the options the page marks 3D only (differing pixels: $difference)" \
  [ "$difference" = 0 ]

echo "== the daemon stops the hack"
# It cycles to the next hack (here the same one again) with SIGTERM, and logs how the hack ended:
# killed by a signal is a normal end to it, any exit status (0 too) an abnormal one.
as_test_user xscreensaver-command -cycle >/dev/null 2>&1
ended=""
for i in $(seq 1 100); do
  ended=$(grep -F "child pid $hack_pid " "$WORK/daemon.log")
  [ -n "$ended" ] && break
  sleep 0.1
done
echo "  the daemon logged: ${ended#*: }"
check "the hack ended by the daemon's SIGTERM" grep -q "exited normally with SIGTERM" <<<"$ended"
check "... and the daemon logs no abnormal end of ours" \
  bash -c "! grep -E 'sorvane3d\) exited abnormally' '$WORK/daemon.log'"

as_test_user xscreensaver-command -exit >/dev/null 2>&1
wait_exit "$DAEMON_PID" 10
finish
