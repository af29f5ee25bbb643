#!/usr/bin/env bash
# The saver's power behaviour in real servers: --fps says on stderr which rate it chose and why;
# the rate follows the monitor's refresh rate (an Xorg with the dummy driver, whose modes have a
# clock, where installed; a headless sway's output); while the display is off it draws nothing
# and takes at most 0.5 % of a core over 10 s, and it draws again when the display comes back.
# No X server here honours DPMS: Xvfb and sway's XWayland have no DPMS extension, and the dummy
# Xorg does not offer it (no screen of it can sleep). So on X the display's state comes from a
# stand-in for libXext's three DPMS calls, preloaded, that reads a file. Under sway, whose headless outputs cannot be switched off, a nested sway's window is
# hidden by the outer one, and the compositor then sends the saver no frame callbacks.
source "$(dirname "$0")/linux_lib.bash"

write_settings
CLK_TCK=$(getconf CLK_TCK)

# cpu_ticks PID: the process's user and system time so far, in clock ticks (all its threads).
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
# at_most_half_a_percent PID SECONDS: the process's CPU over the next SECONDS is at most 0.5 %
# of one core.
at_most_half_a_percent() {
  local before after used limit
  before=$(cpu_ticks "$1")
  sleep "$2"
  still_running "$1" || { echo "  the process has ended"; return 1; }
  after=$(cpu_ticks "$1")
  used=$((after - before))
  limit=$(awk -v s="$2" -v t="$CLK_TCK" 'BEGIN { printf "%d", s * t * 0.005 }')
  echo "  $used clock ticks of CPU in $2 s ($CLK_TCK a second; at most $limit)"
  [ "$used" -le "$limit" ]
}
# said_within SECONDS FILE TEXT: the line TEXT appears in FILE within SECONDS.
said_within() {
  local i
  for i in $(seq 1 $(($1 * 10))); do
    grep -qxF "$3" "$2" && return 0
    sleep 0.1
  done
  echo "  $2 says:"; sed 's/^/    /' "$2"
  return 1
}
differ() { ! cmp -s "$1" "$2"; }
# rate_lines FILE: how many frame-rate lines FILE holds.
rate_lines() { grep -c -E 'frames? a second|no frame' "$1"; }

echo "== the chosen rate and why, under Xvfb"
start_xvfb 1024x768
"$SAVER" -window --fps >"$WORK/default.out" 2>"$WORK/default.err" &
pid=$!
check "llvmpipe with Software Renderer Savings: 30 a second" \
  said_within 5 "$WORK/default.err" "sorvane3d: 30 frames a second (software renderer)"
kill "$pid"; wait "$pid" 2>/dev/null || true
"$SAVER" -window --fps --no-software-savings >"$WORK/mains.out" 2>"$WORK/mains.err" &
pid=$!
check "without it, MaxFPS's 40 (Xvfb's modes have no clock: no refresh limit)" \
  said_within 5 "$WORK/mains.err" "sorvane3d: 40 frames a second (MaxFPS)"
kill "$pid"; wait "$pid" 2>/dev/null || true

echo "== DPMS off and on (a preloaded stand-in for the server's DPMS)"
if xset q | grep -q "Server does not have the DPMS Extension"; then
  echo "  Xvfb has no DPMS extension (xset q says so)"
fi
cat >"$WORK/dpms_stand_in.cpp" <<'EOF'
// DPMS as a file says: "off" there is the display off, anything else on.
#include <X11/Xlib.h>
#include <X11/extensions/dpms.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
extern "C" {
Bool DPMSQueryExtension(Display*, int* event, int* error) { *event = *error = 0; return True; }
Bool DPMSCapable(Display*) { return True; }
Status DPMSInfo(Display*, CARD16* level, BOOL* enabled) {
  char text[8] = {};
  if (FILE* f = std::fopen(std::getenv("DPMS_STATE_FILE"), "r")) {
    if (std::fgets(text, sizeof text, f) == nullptr) text[0] = '\0';
    std::fclose(f);
  }
  *enabled = True;
  *level = std::strncmp(text, "off", 3) == 0 ? DPMSModeOff : DPMSModeOn;
  return 1;
}
}
EOF
g++ -shared -fPIC -o "$WORK/dpms_stand_in.so" "$WORK/dpms_stand_in.cpp"
echo on >"$WORK/dpms"
# A sanitizer build wants its runtime first among the libraries; the stand-in comes before it.
ASAN_OPTIONS="$ASAN_OPTIONS:verify_asan_link_order=0" DPMS_STATE_FILE="$WORK/dpms" \
  LD_PRELOAD="$WORK/dpms_stand_in.so" "$SAVER" -window --fps \
  >"$WORK/dpms.out" 2>"$WORK/dpms.err" &
pid=$!
check "drawing at 30 a second" \
  said_within 5 "$WORK/dpms.err" "sorvane3d: 30 frames a second (software renderer)"
window=$(wait_window_named "Sorvane 3D")
sleep 1
screenshot x11-power-on-1 "$window"; sleep 0.3; screenshot x11-power-on-2 "$window"
check "frames change while the display is on" \
  differ "$SHOTS/x11-power-on-1.png" "$SHOTS/x11-power-on-2.png"
echo off >"$WORK/dpms"
check "DPMS off is heard within 2 s" \
  said_within 2 "$WORK/dpms.err" "sorvane3d: no frames (display off)"
sleep 0.5
screenshot x11-power-off-1 "$window"
check "while it is off: at most 0.5 % of a core over 10 s" at_most_half_a_percent "$pid" 10
screenshot x11-power-off-2 "$window"
check "... and nothing drawn in those 10 s" \
  cmp -s "$SHOTS/x11-power-off-1.png" "$SHOTS/x11-power-off-2.png"
lines=$(rate_lines "$WORK/dpms.err")
echo on >"$WORK/dpms"
sleep 2
check "DPMS on again: the rate is back" \
  [ "$(tail -n1 "$WORK/dpms.err")" = "sorvane3d: 30 frames a second (software renderer)" ]
check "... said once: $(rate_lines "$WORK/dpms.err") rate lines" \
  [ "$(rate_lines "$WORK/dpms.err")" = $((lines + 1)) ]
screenshot x11-power-back-1 "$window"; sleep 0.3; screenshot x11-power-back-2 "$window"
check "... and frames change again" \
  differ "$SHOTS/x11-power-back-1.png" "$SHOTS/x11-power-back-2.png"
kill "$pid"; wait "$pid" 2>/dev/null || true
stop_xvfb

echo "== the refresh rate of a real mode (Xorg, dummy driver)"
DUMMY=$(compgen -G "/usr/lib/xorg/modules/drivers/dummy_drv.so" || true)
if ! command -v Xorg >/dev/null || [ -z "$DUMMY" ]; then
  echo "  skipped: Xorg or its dummy driver is not installed"
elif [ "$(id -u)" -ne 0 ]; then
  echo "  skipped: Xorg with a configuration of our own needs root"
else
  cat >"$WORK/xorg.conf" <<'EOF'
Section "ServerFlags"
  Option "AutoAddDevices" "false"
EndSection
Section "Device"
  Identifier "dummy"
  Driver "dummy"
  VideoRam 65536
EndSection
Section "Monitor"
  Identifier "monitor"
  HorizSync 5.0-1000.0
  VertRefresh 5.0-200.0
  # 1280x720 at 74.25 MHz over 1650 x 750 pixels: 60 Hz.
  Modeline "1280x720" 74.25 1280 1390 1430 1650 720 725 730 750 +hsync +vsync
EndSection
Section "Screen"
  Identifier "screen"
  Device "dummy"
  Monitor "monitor"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Modes "1280x720"
  EndSubSection
EndSection
EOF
  Xorg -displayfd 3 -noreset -nolisten tcp -config "$WORK/xorg.conf" -logfile "$WORK/xorg.log" \
    -novtswitch -sharevts 3>"$WORK/xorg.display" >"$WORK/xorg.out" 2>&1 &
  XORG_PID=$!
  at_exit 'kill "$XORG_PID" 2>/dev/null'
  for i in $(seq 1 100); do [ -s "$WORK/xorg.display" ] && break; sleep 0.1; done
  XORG=":$(head -n1 "$WORK/xorg.display")"
  for mode in -window -s -root; do
    DISPLAY=$XORG "$SAVER" "$mode" --fps --no-software-savings --max-fps 240 \
      >"$WORK/xorg-$mode.out" 2>"$WORK/xorg-$mode.err" &
    pid=$!
    check "$mode: the mode's 60 Hz under MaxFPS 240" \
      said_within 5 "$WORK/xorg-$mode.err" "sorvane3d: 60 frames a second (refresh rate)"
    kill "$pid"; wait "$pid" 2>/dev/null || true
  done
  kill "$XORG_PID"; wait "$XORG_PID" 2>/dev/null || true
fi

echo "== Wayland: the output's refresh rate, and a surface the compositor hides"
for tool in sway swaymsg nsenter; do
  command -v "$tool" >/dev/null || { echo "  skipped: $tool is not installed"; finish; exit; }
done
if [ "$(id -u)" -ne 0 ]; then echo "  skipped: sway as an ordinary user needs root"; finish; exit; fi
make_test_user
mkdir -p "$WORK/bin"
cp "$SAVER" "$WORK/bin/sorvane3d"
chmod -R a+rX "$WORK/bin" "$WORK/config"
prepare_wayland_user
printf 'output HEADLESS-1 mode 1024x768 position 0 0\nxwayland disable\n' >"$WORK/sway.conf"
chmod a+r "$WORK/sway.conf"
"${AS_USER[@]}" env -u WAYLAND_DISPLAY WLR_BACKENDS=headless WLR_RENDERER=pixman \
  WLR_LIBINPUT_NO_DEVICES=1 sway -c "$WORK/sway.conf" >"$WORK/sway.log" 2>&1 &
SWAY_PID=$!
at_exit 'kill "$SWAY_PID" 2>/dev/null'
for i in $(seq 1 100); do
  [ -S "$RUNTIME/wayland-1" ] && "${AS_USER[@]}" swaymsg -t get_outputs >/dev/null 2>&1 && break
  sleep 0.1
done
sway_runs() { "${AS_USER[@]}" swaymsg -t get_outputs >/dev/null 2>&1; }
check "headless sway runs" sway_runs
refresh=$("${AS_USER[@]}" swaymsg -t get_outputs | sed -n 's/.*"refresh": \([0-9]*\).*/\1/p' | head -n1)
refresh=${refresh:-0}
# Every request the saver sends, so that its frames can be counted: one wl_surface.frame a frame.
start_wayland_saver() {  # start_wayland_saver ENV...: SAVER_PID, its requests and stderr in wl.log
  : >"$WORK/wl.log"
  "${AS_USER[@]}" "$@" WAYLAND_DEBUG=client "$WORK/bin/sorvane3d" --wayland --fps \
    --no-software-savings --max-fps 240 >"$WORK/wl.out" 2>"$WORK/wl.log" &
  SAVER_PID=$!
}
frames() { grep -c -E 'wl_surface@[0-9]+\.frame\(' "$WORK/wl.log"; }
wl_rate() { grep -E '^sorvane3d: output 0: ' "$WORK/wl.log" | tail -n1 | sed 's/^sorvane3d: output 0: //'; }
rate_within_3s() {  # rate_within_3s WORDS: the saver's last rate line is WORDS within 3 s
  local i
  for i in $(seq 1 30); do
    [ "$(wl_rate)" = "$1" ] && return 0
    sleep 0.1
  done
  return 1
}
draws() {  # draws: at least 10 frames in the next second
  local before after
  before=$(frames); sleep 1; after=$(frames)
  echo "  $((after - before)) frames in 1 s"
  [ $((after - before)) -ge 10 ]
}

start_wayland_saver
check "the output's mode ($refresh mHz) sets the rate" \
  rate_within_3s "$(((refresh + 500) / 1000)) frames a second (refresh rate)"
check "it draws" draws
kill "$SAVER_PID"; wait "$SAVER_PID" 2>/dev/null || true

# sway 1.7 cannot switch a headless output off ("Failed to commit output" for dpms off), nor an
# output of a sway nested in it. What it can do is hide a surface: a sway nested in the headless
# one has its output WL-1 as a window of the outer sway, and when the outer one shows another
# workspace it sends that window no frame callbacks, so the nested sway draws no frames and sends
# none to the saver: a display that is off, as the saver sees it.
printf 'xwayland disable\n' >"$WORK/nested.conf"
chmod a+r "$WORK/nested.conf"
"${AS_USER[@]}" env SWAYSOCK="$RUNTIME/nested.sock" WLR_BACKENDS=wayland WLR_RENDERER=pixman \
  WLR_LIBINPUT_NO_DEVICES=1 sway -c "$WORK/nested.conf" >"$WORK/nested.log" 2>&1 &
NESTED_PID=$!
at_exit 'kill "$NESTED_PID" 2>/dev/null'
NESTED=(env WAYLAND_DISPLAY=wayland-2 SWAYSOCK="$RUNTIME/nested.sock")
for i in $(seq 1 100); do
  "${AS_USER[@]}" "${NESTED[@]}" swaymsg -t get_outputs >/dev/null 2>&1 && break
  sleep 0.1
done
start_wayland_saver "${NESTED[@]}"
check "in the nested sway (WL-1 has no refresh rate): MaxFPS's 240" \
  rate_within_3s "240 frames a second (MaxFPS)"
check "it draws" draws
"${AS_USER[@]}" swaymsg workspace 2 >/dev/null
check "hidden: no frame callback for a second is the display off" \
  rate_within_3s "no frames (display off)"
before=$(frames)
check "while hidden: at most 0.5 % of a core over 10 s" at_most_half_a_percent "$SAVER_PID" 10
after=$(frames)
check "... and no frame drawn in those 10 s ($((after - before)))" [ "$after" = "$before" ]
"${AS_USER[@]}" swaymsg workspace 1 >/dev/null
check "shown again: the rate is back" rate_within_3s "240 frames a second (MaxFPS)"
check "... and it draws again" draws
kill "$SAVER_PID"; wait "$SAVER_PID" 2>/dev/null || true
finish
