#!/usr/bin/env bash
# The Linux program over two monitors of one Xvfb screen (xrandr --setmonitor; Xvfb cannot mark
# one primary, so the overlays go to the monitor at 0, 0, the left one): -s and a bare -root in
# each mode. Each monitor has its own rain, the clock stays inside one monitor (or each, when
# asked), and no monitor has a strip without rain. Screenshots: screenshots/linux-monitors-*.png.
source "$(dirname "$0")/linux_lib.bash"

PIXELS="$(dirname "$0")/linux_monitor_pixels.py"
write_settings $'Show Clock=1\nShow Countdown=0\nWantPics=0\n'
start_xvfb 2560x720 || exit 1
xrandr --setmonitor L 1280/338x720/190+0+0 screen >/dev/null
xrandr --setmonitor R 1280/338x720/190+1280+0 none >/dev/null
check "Xvfb reports the two monitors" [ "$(xrandr --listmonitors | head -n1)" = "Monitors: 2" ]

# field FILE NAME KEY: the value of KEY on NAME's line of the measurements.
field() { sed -n "s/^$2 .*$3=\([0-9.]*\).*/\1/p" "$1"; }
above() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a > b) }'; }

# measure NAME MODE-ARGS...: runs the saver with those arguments until the rain and the clock
# are up (10 s, and until the clock shows in full, 10 s more at most), takes two screenshots a
# moment apart, ends it by SIGTERM and writes the figures of the left and right monitors and the
# 80-pixel strip over their seam to $WORK/NAME.txt (the clock found in the default highlight
# colour).
measure() {
  local name=$1 pid
  shift
  "$SAVER" "$@" 2>"$WORK/$name.err" &
  pid=$!
  # The clock fades in over the first 10 s of frames; a loaded machine draws them late.
  sleep 10
  local i shot="$SHOTS/linux-monitors-$name.png"
  for i in $(seq 1 20); do
    screenshot "linux-monitors-$name"
    python3 "$PIXELS" "$shot" "$shot" "$BACKGROUND_HEX" "#00FFB2" A=2560x720+0+0 >"$WORK/$name.txt"
    above "$(field "$WORK/$name.txt" A clock)" 200 && break
    sleep 0.5
  done
  sleep 0.3
  screenshot "linux-monitors-$name-later"
  check "$name: still running" still_running "$pid"
  kill -TERM "$pid"
  wait_exit "$pid" 5 || true
  python3 "$PIXELS" "$SHOTS/linux-monitors-$name.png" "$SHOTS/linux-monitors-$name-later.png" \
    "$BACKGROUND_HEX" "#00FFB2" L=1280x720+0+0 R=1280x720+1280+0 S=80x720+1240+0 >"$WORK/$name.txt"
  sed 's/^/  /' "$WORK/$name.txt"
}

# The checks of a run with a rain per monitor.
each_monitor_checks() {
  local name=$1 m
  for m in L R; do
    check "$name: monitor $m is lit" above "$(field "$WORK/$name.txt" "$m" lit)" 0.02
    # A 64-pixel column without a glyph would be the dark strip of one field stretched too wide.
    check "$name: no strip of monitor $m without rain" \
      above "$(field "$WORK/$name.txt" "$m" min_band)" 0.002
  done
  check "$name: the monitors show rains of their own" \
    above "$(field "$WORK/$name.txt" "L~R" differ)" 0.1
}

echo "== -s, each monitor its own rain"
measure full-each -s --monitor-mode each
each_monitor_checks full-each
check "full-each: the clock is on the left monitor" \
  above "$(field "$WORK/full-each.txt" L clock)" 200
check "full-each: ... and not on the right one" \
  [ "$(field "$WORK/full-each.txt" R clock)" -lt 20 ]
check "full-each: ... nor across the seam" [ "$(field "$WORK/full-each.txt" S clock)" -lt 20 ]

echo "== a bare -root (no daemon), each monitor its own rain, the overlays on every one"
measure root-each -root --monitor-mode each --overlays-everywhere
each_monitor_checks root-each
for m in L R; do
  check "root-each: a clock on monitor $m" above "$(field "$WORK/root-each.txt" "$m" clock)" 200
done
check "root-each: none across the seam" [ "$(field "$WORK/root-each.txt" S clock)" -lt 20 ]

echo "== -s, one rain over both monitors"
measure full-span -s --monitor-mode span
check "full-span: the clock is on the left monitor, in its own mapping" \
  above "$(field "$WORK/full-span.txt" L clock)" 200
check "full-span: ... not across the seam" [ "$(field "$WORK/full-span.txt" S clock)" -lt 20 ]
check "full-span: ... nor on the right" [ "$(field "$WORK/full-span.txt" R clock)" -lt 20 ]

echo "== under a daemon (a window of its own in XSCREENSAVER_WINDOW), one scene as before"
# A daemon starts one saver a monitor; a window over both is still one scene, its clock centred
# on the window, here on the seam.
xev -geometry 2560x720+0+0 >"$WORK/xev.txt" 2>&1 &
host_pid=$!
for i in $(seq 1 50); do
  host=$(sed -n 's/^Outer window is \(0x[0-9a-f]*\).*/\1/p' "$WORK/xev.txt")
  [ -n "$host" ] && break
  sleep 0.1
done
XSCREENSAVER_WINDOW=$((host)) measure daemon -root --monitor-mode each
check "daemon: one clock, across the seam of the window's middle" \
  above "$(field "$WORK/daemon.txt" S clock)" 50
kill "$host_pid"; wait "$host_pid" 2>/dev/null

echo "== a monitor gone while -s runs: the scenes are planned afresh"
"$SAVER" -s --monitor-mode each 2>"$WORK/replan.err" &
pid=$!
sleep 8
# The right monitor goes and the screen shrinks to the left one (a mode of its size), as when a
# monitor is unplugged: the RandR events that the saver follows.
xrandr --delmonitor R >/dev/null
xrandr --newmode "1280x720_left" 74.25 1280 1390 1430 1650 720 725 730 750 >/dev/null 2>&1
xrandr --addmode screen 1280x720_left >/dev/null 2>&1
xrandr --output screen --mode 1280x720_left >/dev/null 2>&1
check "the screen is now the left monitor alone" \
  [ "$(xdpyinfo | sed -n 's/^ *dimensions: *\([0-9x]*\) pixels.*/\1/p')" = 1280x720 ]
sleep 3
check "-s still runs" still_running "$pid"
saver_window=$(xdotool search --name '^Screen Saver$' | head -n1)
check "its window follows the screen" \
  [ "$(xwininfo -id "$saver_window" | sed -n 's/.*-geometry \([0-9x]*\).*/\1/p')" = 1280x720 ]
check "the rain goes on over the one monitor" \
  wait_for_share linux-monitors-replanned 1280x720+0+0 "$BACKGROUND_HEX" 0.5
kill -TERM "$pid"
wait_exit "$pid" 5; rc=$?
check "SIGTERM still ends it with 0 (got $rc)" [ "$rc" = 0 ]

finish
