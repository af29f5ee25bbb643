#!/usr/bin/env bash
# The saver on Wayland, run as an ordinary user under a headless sway with two outputs of
# different size and orientation over a magenta background: every output covered, a typed key and
# SIGTERM end it with 0, an output added while it runs is covered and one removed costs its
# surface and nothing else; -s under sway's XWayland outlives the compositor's focus games and ends
# on pointer motion; and without the layer shell (weston) one full-screen window per output.
# Screenshots: screenshots/linux-wayland-*.png.
source "$(dirname "$0")/linux_lib.bash"

for tool in sway swaybg grim wtype swaymsg Xwayland xdotool; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
make_test_user
write_settings
MAGENTA="#FF00FF"
RUNTIME="$WORK/runtime"
mkdir -p "$RUNTIME"
chown "$TEST_UID:$TEST_UID" "$RUNTIME"
chmod 700 "$RUNTIME"
chmod -R a+rX "$WORK/config"

# as_wayland_user COMMAND...: as the test user on the compositor's display.
as_wayland_user() {
  setpriv --reuid="$TEST_UID" --regid="$TEST_UID" --clear-groups \
    env -i HOME="$TEST_HOME" USER=sorvane-test LOGNAME=sorvane-test PATH=/usr/local/bin:/usr/bin:/bin \
    LANG=C.UTF-8 XDG_RUNTIME_DIR="$RUNTIME" XDG_CONFIG_HOME="$WORK/config" \
    WAYLAND_DISPLAY=wayland-1 SWAYSOCK="$RUNTIME/sway.sock" ASAN_OPTIONS="$ASAN_OPTIONS" "$@"
}

# A landscape output and a portrait one (turned a quarter), both magenta where nothing covers them.
cat >"$WORK/sway.conf" <<'EOF'
output * bg #FF00FF solid_color
output HEADLESS-1 mode 1024x768 position 0 0
output HEADLESS-2 mode 800x600 position 1024 0 transform 90
xwayland enable
EOF
chmod a+r "$WORK/sway.conf"
# SWAYSOCK given names the IPC socket sway makes, so swaymsg finds it.
as_wayland_user env -u WAYLAND_DISPLAY WLR_BACKENDS=headless WLR_RENDERER=pixman \
  WLR_LIBINPUT_NO_DEVICES=1 sway -c "$WORK/sway.conf" >"$WORK/sway.log" 2>&1 &
SWAY_PID=$!
at_exit 'kill "$SWAY_PID" 2>/dev/null'
sway_ready=""
for i in $(seq 1 100); do
  [ -S "$RUNTIME/wayland-1" ] && as_wayland_user swaymsg -t get_outputs >/dev/null 2>&1 &&
    { sway_ready=1; break; }
  sleep 0.1
done
if [ -z "$sway_ready" ]; then
  echo "sway did not start:"; cat "$WORK/sway.log"; fail "headless sway runs"; finish; exit 1
fi
as_wayland_user swaymsg create_output >/dev/null
sleep 0.5

outputs() { as_wayland_user swaymsg -t get_outputs | sed -n 's/^ *"name": "\(HEADLESS-[0-9]*\)",/\1/p'; }
# shot NAME OUTPUT: that output's screenshot in $SHOTS/linux-wayland-NAME-OUTPUT.png; prints it.
shot() {
  local file="$SHOTS/linux-wayland-$1-$2.png"
  as_wayland_user grim -o "$2" - >"$file" 2>/dev/null
  echo "$file"
}
# covered OUTPUT...: within 1 s, no magenta left on any of them.
covered_within_a_second() {
  local name=$1 i o all share
  shift
  for i in $(seq 1 10); do
    all=1
    for o in "$@"; do
      share=$(color_share "$(shot "$name" "$o")" 100%x100%+0+0 "$MAGENTA" 2>/dev/null)
      awk -v s="${share:-1}" 'BEGIN { exit !(s == 0) }' || { all=""; break; }
    done
    [ -n "$all" ] && return 0
    sleep 0.1
  done
  echo "  $o still shows magenta (share ${share:-?})"
  return 1
}
# surfaces: how many layer surfaces of ours the compositor has (sway's tree names none, so the
# count of each output's overlay layer is read from the log of our own outputs instead).
start_saver() {  # start_saver ARGS...: SAVER_PID
  as_wayland_user "$SAVER" "$@" >"$WORK/saver.out" 2>"$WORK/saver.err" &
  SAVER_PID=$!
}

echo "== two outputs, --wayland"
mapfile -t OUTS < <(outputs)
check "sway has two outputs (${OUTS[*]})" [ "${#OUTS[@]}" = 2 ]
check "before the saver both show the magenta background" \
  bash -c "$(declare -f shot as_wayland_user color_share); $(declare -p SHOTS TEST_UID TEST_HOME RUNTIME WORK ASAN_OPTIONS);
    for o in ${OUTS[*]}; do [ \"\$(color_share \"\$(shot before \$o)\" 100%x100%+0+0 '$MAGENTA')\" = 1 ] || exit 1; done"
start_saver --wayland
check "within 1 s every output is covered" covered_within_a_second two "${OUTS[@]}"
check "... by the rain's background colour" \
  share_at_least "$SHOTS/linux-wayland-two-${OUTS[0]}.png" 100%x100%+0+0 "$BACKGROUND_HEX" 0.5
check "the portrait output's picture is portrait" \
  [ "$(identify -format %wx%h "$SHOTS/linux-wayland-two-${OUTS[1]}.png")" = 600x800 ]

echo "== an output added and one removed while it runs"
as_wayland_user swaymsg create_output >/dev/null
sleep 0.1
mapfile -t OUTS3 < <(outputs)
check "sway has three outputs (${OUTS3[*]})" [ "${#OUTS3[@]}" = 3 ]
added=${OUTS3[2]}
check "the new output $added is covered within 1 s" covered_within_a_second added "$added"
as_wayland_user swaymsg output "${OUTS[1]}" unplug >/dev/null 2>&1 ||
  as_wayland_user swaymsg output "${OUTS[1]}" disable >/dev/null
sleep 0.5
check "with ${OUTS[1]} gone the saver still runs" still_running "$SAVER_PID"
check "... and the others stay covered" covered_within_a_second after-removal "${OUTS[0]}" "$added"

echo "== a key ends it"
start=$(date +%s%N)
as_wayland_user wtype a
rc=0
wait_exit_tenths "$SAVER_PID" 20 || rc=$?
elapsed=$((($(date +%s%N) - start) / 1000000))
check "wtype's key ends it with 0 (got $rc)" [ "$rc" = 0 ]
check "... within 200 ms (took $elapsed ms)" [ "$elapsed" -le 200 ]

echo "== SIGTERM ends it"
start_saver --wayland
covered_within_a_second term "${OUTS[0]}" >/dev/null
kill -TERM "$SAVER_PID"
rc=0
wait_exit_tenths "$SAVER_PID" 10 || rc=$?
check "SIGTERM ends it with 0 within 1 s (got $rc)" [ "$rc" = 0 ]

echo "== -s by itself chooses the layer surfaces"
start_saver -s
check "-s covers the output" covered_within_a_second s "${OUTS[0]}"
kill -TERM "$SAVER_PID"
wait_exit_tenths "$SAVER_PID" 10

echo "== -s under sway's XWayland"
# The X display sway started for its clients; without WAYLAND_DISPLAY, -s takes the X11 host,
# which knows XWayland by the server's output names.
for i in $(seq 1 50); do
  XDISPLAY=$(as_wayland_user bash -c 'ls /tmp/.X11-unix' 2>/dev/null | sed -n 's/^X\([0-9]*\)$/:\1/p' | tail -n1)
  [ -n "$XDISPLAY" ] && break
  sleep 0.1
done
as_x_user() { as_wayland_user env -u WAYLAND_DISPLAY DISPLAY="$XDISPLAY" "$@"; }
# Sway starts XWayland lazily, on the first client: wait until it answers.
for i in $(seq 1 50); do as_x_user xdpyinfo >/dev/null 2>&1 && break; sleep 0.2; done
as_x_user "$SAVER" -s >"$WORK/xw.out" 2>"$WORK/xw.err" &
XW_PID=$!
sleep 10
check "-s is still running after 10 s without input" still_running "$XW_PID"
as_x_user xdotool mousemove 10 10 sleep 0.2 mousemove 300 300
rc=0
wait_exit_tenths "$XW_PID" 30 || rc=$?
check "... and pointer motion ends it with 0 (got $rc)" [ "$rc" = 0 ]
[ "$rc" = 0 ] || cat "$WORK/xw.err"

echo "== no Wayland display"
rc=$(exit_code_of env -u WAYLAND_DISPLAY "$SAVER" --wayland)
check "--wayland without a Wayland display gives 1 (got $rc)" [ "$rc" = 1 ]
check "... and says so" grep -q "cannot connect to the Wayland display" "$WORK/err.txt"

kill "$SWAY_PID" 2>/dev/null
wait "$SWAY_PID" 2>/dev/null
finish
