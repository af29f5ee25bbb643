#!/usr/bin/env bash
# The saver on Wayland, run as an ordinary user under a headless sway with two outputs of
# different size and orientation over a magenta background: every output covered, a typed key and
# SIGTERM end it with 0, an output added while it runs is covered and one removed (in a sway
# nested in the first) costs its surface and nothing else; -s under sway's XWayland outlives the compositor's focus games and ends
# on pointer motion; and without the layer shell (weston) one full-screen window per output.
# Screenshots: screenshots/linux-wayland-*.png.
source "$(dirname "$0")/linux_lib.bash"

for tool in sway swaybg grim wtype swaymsg Xwayland xdotool weston weston-debug nsenter; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
compgen -G "/usr/lib/*/libnss_wrapper.so" >/dev/null || { echo "skipped: libnss-wrapper is not installed"; exit 77; }
make_test_user
write_settings
# The test's user may not reach a checkout under a private home (/root): it runs a copy.
mkdir -p "$WORK/bin"
cp "$SAVER" "$WORK/bin/sorvane3d"
chmod -R a+rX "$WORK/bin"
SAVER="$WORK/bin/sorvane3d"
MAGENTA="#FF00FF"
chmod -R a+rX "$WORK/config"
prepare_wayland_user
# as_wayland_user COMMAND...: as the test user on the compositor's display, in its namespace.
as_wayland_user() { "${AS_USER[@]}" "$@"; }
# XWayland lets in only the clients of its own user, whom it looks up by name: the test's user
# has no account, so sway and its XWayland get one from nss_wrapper.
printf 'sorvane-test:x:%s:%s::%s:/bin/sh\n' "$TEST_UID" "$TEST_UID" "$TEST_HOME" >"$WORK/passwd"
printf 'sorvane-test:x:%s:\n' "$TEST_UID" >"$WORK/group"
chmod a+r "$WORK/passwd" "$WORK/group"

# A landscape output and a portrait one (turned a quarter), both magenta where nothing covers them.
cat >"$WORK/sway.conf" <<'EOF'
output * bg #FF00FF solid_color
output HEADLESS-1 mode 1024x768 position 0 0
output HEADLESS-2 mode 800x600 position 1024 0 transform 90
xwayland enable
EOF
chmod a+r "$WORK/sway.conf"
# SWAYSOCK given names the IPC socket sway makes, so swaymsg finds it.
"${AS_USER[@]}" env -u WAYLAND_DISPLAY WLR_BACKENDS=headless WLR_RENDERER=pixman \
  WLR_LIBINPUT_NO_DEVICES=1 LD_PRELOAD=libnss_wrapper.so NSS_WRAPPER_PASSWD="$WORK/passwd" \
  NSS_WRAPPER_GROUP="$WORK/group" sway -c "$WORK/sway.conf" >"$WORK/sway.log" 2>&1 &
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
# all_within_a_second MIN MAX NAME OUTPUT...: screenshots of the outputs until each one's share
# of magenta is within MIN..MAX, for one second from the call (the saver was started just before).
all_within_a_second() {
  local min=$1 max=$2 name=$3 began o all share
  shift 3
  began=$(date +%s%N)
  while :; do
    all=1
    for o in "$@"; do
      share=$(color_share "$(shot "$name" "$o")" 100%x100%+0+0 "$MAGENTA" 2>/dev/null)
      awk -v s="${share:--1}" -v a="$min" -v b="$max" 'BEGIN { exit !(s >= a && s <= b) }' ||
        { all=""; break; }
    done
    [ -n "$all" ] && return 0
    [ $((($(date +%s%N) - began) / 1000000)) -gt 1000 ] && break
    sleep 0.05
  done
  echo "  after 1 s $o shows magenta over ${share:-?} of it"
  return 1
}
# covered_within_a_second NAME OUTPUT...: no magenta left on any of them.
covered_within_a_second() { all_within_a_second 0 0 "$@"; }
# bare_within_a_second OUTPUT...: the saver's surfaces gone, nothing but the background.
bare_within_a_second() { all_within_a_second 1 1 bare "$@"; }
start_saver() {  # start_saver PROGRAM ARGS...: SAVER_PID
  "${AS_USER[@]}" "$@" >"$WORK/saver.out" 2>"$WORK/saver.err" &
  SAVER_PID=$!
}

echo "== two outputs, --wayland"
mapfile -t OUTS < <(outputs)
check "sway has two outputs (${OUTS[*]})" [ "${#OUTS[@]}" = 2 ]
check "before the saver both show the magenta background" \
  bare_within_a_second "${OUTS[@]}"
start_saver "$SAVER" --wayland
check "within 1 s every output is covered" covered_within_a_second two "${OUTS[@]}"
check "... by the rain's background colour" \
  share_at_least "$SHOTS/linux-wayland-two-${OUTS[0]}.png" 100%x100%+0+0 "$BACKGROUND_HEX" 0.5
check "the portrait output's picture is portrait" \
  [ "$(identify -format %wx%h "$SHOTS/linux-wayland-two-${OUTS[1]}.png")" = 600x800 ]

echo "== an output added while it runs"
as_wayland_user swaymsg create_output >/dev/null
sleep 0.1
mapfile -t OUTS3 < <(outputs)
check "sway has three outputs (${OUTS3[*]})" [ "${#OUTS3[@]}" = 3 ]
added=${OUTS3[2]}
check "the new output $added is covered within 1 s" covered_within_a_second added "$added"

echo "== a key ends it"
# ends_within MS PID: waits, in steps of 10 ms, for the process to end; ELAPSED its time in ms.
ends_within() {
  local limit=$1 pid=$2 began=$(date +%s%N)
  while still_running "$pid"; do
    ELAPSED=$((($(date +%s%N) - began) / 1000000))
    [ "$ELAPSED" -gt "$limit" ] && return 1
    sleep 0.01
  done
  ELAPSED=$((($(date +%s%N) - began) / 1000000))
}
# The headless seat has a keyboard only while wtype's virtual one lives, so wtype waits 0.5 s
# before the key, for the saver to take up that keyboard. The clock starts as wtype ends: the key
# went out just before.
# A sanitizer build does everything two to three times slower; the key's rule is the same code.
key_limit=200
if grep -q '^SORVANE_SANITIZE:BOOL=ON' "$SORVANE_BUILD_DIR/CMakeCache.txt" 2>/dev/null; then
  key_limit=600
fi
as_wayland_user wtype -s 500 a
ends_within "$key_limit" "$SAVER_PID"
check "wtype's key ends it within $key_limit ms (took $ELAPSED ms)" [ "$ELAPSED" -le "$key_limit" ]
rc=0
wait_exit "$SAVER_PID" 5 || rc=$?
check "... with 0 (got $rc)" [ "$rc" = 0 ]
check "... and the background shows again" bare_within_a_second "${OUTS[0]}" "$added"

echo "== SIGTERM ends it"
start_saver "$SAVER" --wayland
check "a new run covers the output again" covered_within_a_second term "${OUTS[0]}"
kill -TERM "$SAVER_PID"
ends_within 1000 "$SAVER_PID"
check "SIGTERM ends it within 1 s (took $ELAPSED ms)" [ "$ELAPSED" -le 1000 ]
rc=0
wait_exit "$SAVER_PID" 5 || rc=$?
check "... with 0 (got $rc)" [ "$rc" = 0 ]
check "... and the background shows again" bare_within_a_second "${OUTS[0]}"

echo "== -s by itself chooses the layer surfaces"
start_saver "$SAVER" -s
check "-s covers the output" covered_within_a_second s "${OUTS[0]}"
kill -TERM "$SAVER_PID"
wait_exit_tenths "$SAVER_PID" 10

echo "== an output removed while it runs"
# sway 1.7 can neither unplug nor (on the pixman renderer) disable a headless output, but a sway
# nested in it, whose outputs are windows of the outer one, loses an output when its window is
# killed. The saver's side of the conversation (WAYLAND_DEBUG) counts its layer surfaces.
printf 'output * bg #FF00FF solid_color\nxwayland disable\n' >"$WORK/nested.conf"
chmod a+r "$WORK/nested.conf"
NESTED=(env WAYLAND_DISPLAY=wayland-2 SWAYSOCK="$RUNTIME/nested.sock")
"${AS_USER[@]}" env SWAYSOCK="$RUNTIME/nested.sock" WLR_BACKENDS=wayland WLR_RENDERER=pixman \
  WLR_LIBINPUT_NO_DEVICES=1 sway -c "$WORK/nested.conf" >"$WORK/nested.log" 2>&1 &
NESTED_PID=$!
at_exit 'kill "$NESTED_PID" 2>/dev/null'
for i in $(seq 1 100); do
  as_wayland_user "${NESTED[@]}" swaymsg -t get_outputs >/dev/null 2>&1 && break
  sleep 0.1
done
as_wayland_user "${NESTED[@]}" swaymsg create_output >/dev/null
sleep 0.5
start_saver "${NESTED[@]}" WAYLAND_DEBUG=1 "$SAVER" --wayland
# layer_surfaces REQUEST: how many of the saver's requests were that one.
layer_surfaces() { grep -c -- "-> zwlr_layer_shell_v1@[0-9]*\.$1\|-> zwlr_layer_surface_v1@[0-9]*\.$1" "$WORK/saver.err"; }
# nested_covered OUTPUT...: within 2 s no magenta left on any of the nested sway's outputs.
nested_covered() {
  local i o share file all
  for i in $(seq 1 20); do
    all=1
    for o in "$@"; do
      file="$SHOTS/linux-wayland-nested-$o.png"
      "${AS_USER[@]}" "${NESTED[@]}" grim -o "$o" - >"$file" 2>/dev/null
      share=$(color_share "$file" 100%x100%+0+0 "$MAGENTA" 2>/dev/null)
      [ "$share" = 0 ] || { all=""; break; }
    done
    [ -n "$all" ] && return 0
    sleep 0.1
  done
  echo "  $o still shows magenta (share ${share:-?})"
  return 1
}
check "the nested sway's two outputs are covered" nested_covered WL-1 WL-2
as_wayland_user swaymsg '[title="wlroots - WL-2"] kill' >/dev/null
sleep 0.5
check "the nested sway lost WL-2" \
  bash -c "! $(printf '%q ' "${AS_USER[@]}" "${NESTED[@]}") swaymsg -t get_outputs | grep -q WL-2"
check "the saver still runs" still_running "$SAVER_PID"
check "... with one layer surface fewer: two made ($(layer_surfaces get_layer_surface)), one \
taken down ($(layer_surfaces 'destroy()'))" \
  [ "$(layer_surfaces get_layer_surface)" = 2 -a "$(layer_surfaces 'destroy()')" = 1 ]
check "... and WL-1 still covered" nested_covered WL-1
kill -TERM "$SAVER_PID"
rc=0
wait_exit "$SAVER_PID" 5 || rc=$?
check "SIGTERM ends it with 0 (got $rc)" [ "$rc" = 0 ]
kill "$NESTED_PID" 2>/dev/null
wait "$NESTED_PID" 2>/dev/null

echo "== -s under sway's XWayland"
# The X display sway gives its clients; without WAYLAND_DISPLAY, -s takes the X11 host, which
# knows XWayland by the server's output names.
as_wayland_user swaymsg exec 'echo "$DISPLAY" >"$XDG_RUNTIME_DIR/display.txt"' >/dev/null
for i in $(seq 1 50); do
  XDISPLAY=$(cat "$RUNTIME/display.txt" 2>/dev/null)
  [ -n "$XDISPLAY" ] && break
  sleep 0.1
done
check "sway names its XWayland display ($XDISPLAY)" [ -n "$XDISPLAY" ]
as_x_user() { "${AS_USER[@]}" env -u WAYLAND_DISPLAY DISPLAY="$XDISPLAY" "$@"; }
# Sway starts XWayland lazily, on the first client: wait until it answers.
for i in $(seq 1 50); do as_x_user xdpyinfo >/dev/null 2>&1 && break; sleep 0.2; done
"${AS_USER[@]}" env -u WAYLAND_DISPLAY DISPLAY="$XDISPLAY" "$SAVER" -s >"$WORK/xw.out" \
  2>"$WORK/xw.err" &
XW_PID=$!
sleep 10
check "-s is still running after 10 s without input" still_running "$XW_PID"
as_x_user xdotool mousemove 10 10 sleep 0.2 mousemove 300 300
rc=0
wait_exit_tenths "$XW_PID" 30 || rc=$?
check "... and pointer motion ends it with 0 (got $rc)" [ "$rc" = 0 ]
[ "$rc" = 0 ] || cat "$WORK/xw.err"

echo "== colour names without an X display"
rc=$(exit_code_of "${AS_USER[@]}" "$SAVER" --wayland --color orange)
check "--wayland --color orange with no X display gives 2 (got $rc)" [ "$rc" = 2 ]
check "... and says the names need one" grep -q "colour names need an X display" "$WORK/err.txt"

echo "== no Wayland display"
rc=$(exit_code_of env -u WAYLAND_DISPLAY "$SAVER" --wayland)
check "--wayland without a Wayland display gives 1 (got $rc)" [ "$rc" = 1 ]
check "... and says so" grep -q "cannot connect to the Wayland display" "$WORK/err.txt"

kill "$SWAY_PID" 2>/dev/null
wait "$SWAY_PID" 2>/dev/null

echo "== without the layer shell (weston): a full-screen window per output"
"${AS_USER[@]}" env -u WAYLAND_DISPLAY weston --backend=headless-backend.so --use-pixman \
  --width=800 --height=600 --debug --socket=wayland-2 >"$WORK/weston.log" 2>&1 &
WESTON_PID=$!
at_exit 'kill "$WESTON_PID" 2>/dev/null'
as_weston_user() { "${AS_USER[@]}" env WAYLAND_DISPLAY=wayland-2 "$@"; }
for i in $(seq 1 100); do [ -S "$RUNTIME/wayland-2" ] && break; sleep 0.1; done
"${AS_USER[@]}" env WAYLAND_DISPLAY=wayland-2 "$SAVER" --wayland >"$WORK/weston-saver.out" \
  2>"$WORK/weston-saver.err" &
SAVER_PID=$!
# Weston's headless screenshots do not show GL's frames, so its scene graph says what is there.
for i in $(seq 1 20); do
  sleep 0.2
  as_weston_user timeout 5 weston-debug scene-graph >"$WORK/scene.txt" 2>/dev/null
  grep -q "role wl_subsurface" "$WORK/scene.txt" && break
done
# view_has ROLE TEXT: the scene graph's view of that role (and its next two lines) says TEXT.
view_has() { grep -A2 "$1" "$WORK/scene.txt" | grep -qF "$2"; }
check "weston shows a top-level window of ours over the whole output" \
  view_has "role xdg_toplevel.*'Sorvane 3D'" "position: (0, 0) -> (800, 600)"
check "... with GL's opaque subsurface over all of it" \
  bash -c "grep -A2 'role wl_subsurface' '$WORK/scene.txt' | grep -q 'fully opaque'"
kill -TERM "$SAVER_PID"
rc=0
wait_exit "$SAVER_PID" 5 || rc=$?
check "SIGTERM ends it with 0 (got $rc)" [ "$rc" = 0 ]
rc=$(exit_code_of "${AS_USER[@]}" env WAYLAND_DISPLAY=wayland-2 "$SAVER" -s)
check "-s there, with no X display to fall back on, gives 1 (got $rc)" [ "$rc" = 1 ]
check "... and says why" grep -q "cannot open the display" "$WORK/err.txt"
finish
