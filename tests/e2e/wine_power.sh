#!/usr/bin/env bash
# Sorvane3D.scr's frame rate under Wine as the power and the display change. Wine sends no
# power-setting notices, so tests/power_notice.exe sends the saver window the ones Windows would
# (WM_POWERBROADCAST, PBT_POWERSETTINGCHANGE, the setting written into the saver's memory):
# on battery and with battery saver on it draws "Battery FPS" (20) frames a second, on mains
# "MaxFPS" (40) again; with the console display off it swaps nothing and uses at most 0.5 % of a
# core over 10 s, and draws again once the display is back (dimmed counts as on). The preview
# inside preview_host draws at most 15 frames a second.
#
# Frames are counted as the swaps in Wine's +wgl trace, read at the script's own times.
# "Software Renderer Savings" is off for the run, since llvmpipe would cap every phase at 30.
set -euo pipefail

export SORVANE_WINEPREFIX=$SORVANE_BUILD_DIR/wineprefix-power
source "$(dirname "${BASH_SOURCE[0]}")/wine_lib.bash"
notice=$SORVANE_BUILD_DIR/tests/power_notice.exe
host=$SORVANE_BUILD_DIR/tests/preview_host.exe
# Small, so that llvmpipe keeps up with 40 frames a second on a loaded machine too. The mains
# phases need only be clearly above the battery's 20: on a shared machine the denser rain of a
# later phase may draw at 30 or less.
start_wine_display 640x480

"$wine_run" reg delete "$key" /f >/dev/null 2>&1 || true
"$wine_run" reg add "$key" /v "Software Renderer Savings" /t REG_DWORD /d 0 /f >/dev/null 2>&1

trace=$WORK/trace
# wine-run silences Wine's debug channels; the swaps are counted from the +wgl trace, so the
# programs are started by wine itself on the prefix wine-run has made.
traced_wine() {
  WINEPREFIX=$SORVANE_WINEPREFIX WINEARCH=win64 WINEDLLOVERRIDES=mscoree,mshtml= \
    WINEDEBUG=+wgl exec wine "$@"
}
swaps() { grep -c wglSwapBuffers "$trace" 2>/dev/null || true; }
wait_for_swaps() {
  for _ in $(seq 1 150); do
    [ "$(swaps)" -gt 5 ] && return 0
    sleep 0.1
  done
  return 1
}
# rate SECONDS: the frames a second swapped over the next SECONDS.
rate() {
  local s0 s1 t0 t1
  s0=$(swaps) t0=$(date +%s.%N)
  sleep "$1"
  s1=$(swaps) t1=$(date +%s.%N)
  awk -v n=$((s1 - s0)) -v t0="$t0" -v t1="$t1" 'BEGIN { printf "%.1f\n", n / (t1 - t0) }'
}
between() { awk -v x="$1" -v lo="$2" -v hi="$3" 'BEGIN { exit !(x >= lo && x <= hi) }'; }
send() {  # send SETTING VALUE
  local answer
  answer=$("$wine_run" "$notice" "$1" "$2" 2>/dev/null | tr -d '\r') || true
  [ "$answer" = "answered 1" ] || { fail "the notice $1 $2 got \"$answer\""; return 1; }
}
check_rate() {  # check_rate WHAT LOW HIGH
  local got
  sleep 1  # the change settles
  got=$(rate 4)
  if between "$got" "$2" "$3"; then pass "$1: $got frames a second"
  else fail "$1: $got frames a second, not $2..$3"; fi
}
# cpu_ns PID: the nanoseconds its threads have run (the scheduler's count: finer than the ticks
# of /proc/PID/stat, which would make 0.5 % of 10 s a mere five).
cpu_ns() {
  cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ n += $1 } END { printf "%.0f\n", n }'
}
# The wineserver of this prefix (other tests' prefixes have their own), for the report.
prefix_server() {
  local p
  for p in $(pgrep "^wineserver"); do
    if tr '\0' '\n' <"/proc/$p/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$SORVANE_WINEPREFIX"; then
      echo "$p"; return 0
    fi
  done
  echo 0
}

# ---------------------------------------------------------------- full screen
traced_wine "$saver" /s 2>"$trace" &
saver_pid=$!
if ! wait_for_swaps; then
  fail "the full-screen saver did not start drawing"
  finish
fi

check_rate "on mains" 24 41
send source 1 && check_rate "on battery (\"Battery FPS\" 20)" 17 21
send source 0 && check_rate "back on mains" 24 41
send saver 1 && check_rate "with battery saver on" 17 21
send source 2 && check_rate "on a short-term source with battery saver on" 17 21
send saver 0 && check_rate "on a short-term source" 17 21
send source 0 || true

if send display 0; then
  sleep 1  # a frame under way ends
  server_pid=$(prefix_server)
  s0=$(swaps) c0=$(cpu_ns "$saver_pid") w0=$(cpu_ns "$server_pid") t0=$(date +%s.%N)
  sleep 10
  s1=$(swaps) c1=$(cpu_ns "$saver_pid") w1=$(cpu_ns "$server_pid") t1=$(date +%s.%N)
  share=$(awk -v c=$((c1 - c0)) -v t0="$t0" -v t1="$t1" \
    'BEGIN { printf "%.4f", 100 * c / 1e9 / (t1 - t0) }')
  server=$(awk -v c=$((w1 - w0)) -v t0="$t0" -v t1="$t1" \
    'BEGIN { printf "%.4f", 100 * c / 1e9 / (t1 - t0) }')
  if [ $((s1 - s0)) = 0 ]; then pass "with the display off nothing is swapped for 10 s"
  else fail "with the display off $((s1 - s0)) frames were swapped in 10 s"; fi
  if [ "$c0" -le 0 ] || [ "$c1" -lt "$c0" ]; then
    fail "the saver's processor time could not be read (pid $saver_pid: $c0, $c1 ns)"
  elif between "$share" 0 0.5; then pass "with the display off the saver used $share % of a core (the wineserver $server %)"
  else fail "with the display off the saver used $share % of a core, more than 0.5 % (the wineserver $server %)"; fi
  if still_running "$saver_pid"; then pass "the saver runs on with the display off"
  else fail "the saver ended with the display off"; fi
fi
send display 2 && check_rate "with the display back, dimmed" 24 41
send display 1 && check_rate "with the display on" 24 41
send display 0 && send display 1 && check_rate "on again at once after off" 24 41

xdotool key x
wait_saver 10
if [ "$saver_rc" = 0 ]; then pass "a key press still ends the saver with 0"; else fail "after a key press: $saver_rc"; fi

# ---------------------------------------------------------------- preview
: >"$trace"
saver_windows=$("$wine_run" winepath -w "$saver" 2>/dev/null)
traced_wine "$host" "$saver_windows" 9 --exit-code >"$WORK/preview_host.log" 2>"$trace" &
saver_pid=$!
if wait_for_swaps; then
  check_rate "the preview" 11 15.5
else
  fail "the preview did not start drawing"
fi
wait_saver 30

finish
