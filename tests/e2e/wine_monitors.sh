#!/usr/bin/env bash
# Sorvane3D.scr with two monitors: Wine on the XWayland of a headless sway with a landscape and a
# portrait output (Wine reports sway's outputs as monitors; on Xvfb it sees one screen whatever
# xrandr --setmonitor says). Full screen in each mode: every monitor covered by the rain's
# background colour, in a screenshot of each output, and, with the primary monitor only, the
# other one left undrawn; when the monitors change while it runs, the GL children follow them.
# Screenshots go to $SORVANE_BUILD_DIR/screenshots/.
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/harness.bash"
begin_checks
: "${SORVANE_SOURCE_DIR:?}" "${SORVANE_BUILD_DIR:?}"
for tool in sway swaymsg grim Xwayland; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
[ -e /usr/lib/x86_64-linux-gnu/libnss_wrapper.so ] || { echo "skipped: no nss_wrapper"; exit 77; }
if [ "$(id -u)" -ne 0 ]; then echo "skipped: sway runs as an ordinary user, made by root"; exit 77; fi
# The test's user may not reach a checkout under a private home (/root): it runs copies.
mkdir -p "$WORK/bin"
cp "$SORVANE_BUILD_DIR/Sorvane3D.scr" "$SORVANE_SOURCE_DIR/scripts/wine-run" "$WORK/bin/"
chmod -R a+rX "$WORK/bin"
saver=$WORK/bin/Sorvane3D.scr
wine_run=$WORK/bin/wine-run
key='HKCU\Software\Quillfen\Sorvane3D'

# sway refuses to run as root: a free uid with no account, which nss_wrapper names for XWayland
# (it lets in only its own user's clients, looked up by name).
uid=$((62000 + $$ % 3000))
while getent passwd "$uid" >/dev/null || pgrep -u "$uid" >/dev/null; do uid=$((uid + 1)); done
home=$WORK/home
runtime=$WORK/runtime
mkdir -p "$home" "$runtime" "$WORK/wine"
chown "$uid:$uid" "$home" "$runtime" "$WORK/wine"
chmod 700 "$runtime"
chmod 755 "$WORK"
at_exit 'for pid in $(pgrep -u "'"$uid"'"); do kill "$pid" 2>/dev/null; done'
printf 'sorvane-test:x:%s:%s::%s:/bin/sh\n' "$uid" "$uid" "$home" >"$WORK/passwd"
printf 'sorvane-test:x:%s:\n' "$uid" >"$WORK/group"
chmod a+r "$WORK/passwd" "$WORK/group"

# A network namespace of the test's own: other tests' X servers listen on abstract sockets, which
# would clash with the display sway's XWayland picks.
unshare --net sleep infinity &
netns_pid=$!
at_exit 'kill "'"$netns_pid"'" 2>/dev/null'
sleep 0.2
as_user=(nsenter --net --target "$netns_pid" setpriv --reuid="$uid" --regid="$uid" --clear-groups
  env -i HOME="$home" USER=sorvane-test LOGNAME=sorvane-test PATH=/usr/local/bin:/usr/bin:/bin
  LANG=C.UTF-8 XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY=wayland-1 SWAYSOCK="$runtime/sway.sock"
  LD_PRELOAD=libnss_wrapper.so NSS_WRAPPER_PASSWD="$WORK/passwd" NSS_WRAPPER_GROUP="$WORK/group")

# The primary output on the right, the portrait one left of it at negative x once Wine puts the
# primary at the origin. Magenta wherever nothing covers them.
cat >"$WORK/sway.conf" <<'CONF'
output * bg #FF00FF solid_color
output HEADLESS-1 mode 1024x768 position 600 0
output HEADLESS-2 mode 800x600 position 0 0 transform 90
xwayland enable
for_window [class="sorvane3d.scr" title="Screen Saver"] fullscreen enable global
CONF
# A managed window (below) is tiled into one output; "fullscreen global" gives the full-screen
# popup the whole layout, where Wine means it to be.
chmod a+r "$WORK/sway.conf"
"${as_user[@]}" env -u WAYLAND_DISPLAY WLR_BACKENDS=headless WLR_RENDERER=pixman \
  WLR_LIBINPUT_NO_DEVICES=1 sway -c "$WORK/sway.conf" >"$WORK/sway.log" 2>&1 &
ready=""
for _ in $(seq 1 100); do
  [ -S "$runtime/wayland-1" ] && "${as_user[@]}" swaymsg -t get_outputs >/dev/null 2>&1 &&
    { ready=1; break; }
  sleep 0.1
done
[ -n "$ready" ] || { cat "$WORK/sway.log"; fail "headless sway runs"; finish; exit 1; }
"${as_user[@]}" swaymsg create_output >/dev/null
"${as_user[@]}" swaymsg exec 'echo "$DISPLAY" >"$XDG_RUNTIME_DIR/display.txt"' >/dev/null
xdisplay=""
for _ in $(seq 1 100); do
  xdisplay=$(cat "$runtime/display.txt" 2>/dev/null || true)
  [ -n "$xdisplay" ] && break
  sleep 0.1
done
check "sway names its XWayland display ($xdisplay)" [ -n "$xdisplay" ]

# Wine as that user, in a prefix of its own.
as_wine=("${as_user[@]}" env -u WAYLAND_DISPLAY DISPLAY="$xdisplay" SORVANE_WINEPREFIX="$WORK/wine/prefix")
"${as_wine[@]}" "$wine_run" reg add "$key" /v BGCR /t REG_DWORD /d 255 /f >>"$WORK/saver.log" 2>&1
for value in BGCG BGCB; do
  "${as_wine[@]}" "$wine_run" reg add "$key" /v $value /t REG_DWORD /d 0 /f >>"$WORK/saver.log" 2>&1
done
# Managed by sway's window manager: an unmanaged (override-redirect) window under XWayland gets
# the focus and loses it at once, and losing it ends the saver.
"${as_wine[@]}" "$wine_run" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d Y /f \
  >>"$WORK/saver.log" 2>&1
stop_wine() { "${as_wine[@]}" WINEPREFIX="$WORK/wine/prefix" wineserver -k 2>/dev/null || true; }
at_exit stop_wine

# red_share OUTPUT NAME: the share of that output's screenshot in the registry's red.
red_share() {
  "${as_user[@]}" grim -o "$1" - >"$SHOTS/$2-$1.png"
  color_share "$SHOTS/$2-$1.png" 100%x100%+0+0 "#FF0000"
}
magenta_share() { color_share "$SHOTS/$2-$1.png" 100%x100%+0+0 "#FF00FF"; }

# run_mode MODE NAME: the saver full screen in that monitor mode for a few seconds, each output
# shot; the shares are left in share_1 and share_2.
run_mode() {
  "${as_wine[@]}" "$wine_run" reg add "$key" /v "Monitor Mode" /t REG_DWORD /d "$1" /f \
    >>"$WORK/saver.log" 2>&1
  "${as_wine[@]}" "$wine_run" "$saver" /s >>"$WORK/saver.log" 2>&1 &
  local pid=$! i
  share_1=0 share_2=0
  for i in $(seq 1 40); do
    sleep 0.5
    share_1=$(red_share HEADLESS-1 "$2")
    share_2=$(red_share HEADLESS-2 "$2")
    awk -v a="$share_1" -v b="$share_2" -v m="$1" \
      'BEGIN { exit !(m == 1 ? a > 0.3 || b > 0.3 : a > 0.3 && b > 0.3) }' &&
      { sleep 3; share_1=$(red_share HEADLESS-1 "$2"); share_2=$(red_share HEADLESS-2 "$2"); break; }
  done
  "${as_wine[@]}" xwininfo -root -tree >"$SHOTS/$2-windows.txt" 2>&1 || true
  still_running "$pid" || echo "the saver ended early" >>"$WORK/saver.log"
  kill "$pid" 2>/dev/null || true
  stop_wine
  wait "$pid" 2>/dev/null || true
}

run_mode 2 wine-monitors-each
# The GL children, in the X windows Wine draws them into offscreen (parked at -1, -1).
check "each monitor its own rain: a GL child of each monitor's size (1024x768, 600x800)" \
  bash -c 'grep -q " 1024x768+0+0  +-1+-1" "$1" && grep -q " 600x800+0+0  +-1+-1" "$1"' _ \
  "$SHOTS/wine-monitors-each-windows.txt"
check "each monitor its own rain: the landscape output is covered (red share $share_1)" \
  awk -v s="$share_1" 'BEGIN { exit !(s > 0.3) }'
check "... and the portrait one (red share $share_2)" awk -v s="$share_2" 'BEGIN { exit !(s > 0.3) }'
check "... with no magenta left on either" \
  awk -v a="$(magenta_share HEADLESS-1 wine-monitors-each)" \
      -v b="$(magenta_share HEADLESS-2 wine-monitors-each)" 'BEGIN { exit !(a + b == 0) }'

run_mode 0 wine-monitors-span
check "span: both outputs covered (red shares $share_1, $share_2)" \
  awk -v a="$share_1" -v b="$share_2" 'BEGIN { exit !(a > 0.3 && b > 0.3) }'

run_mode 1 wine-monitors-primary
check "the primary monitor only: one output covered, nothing drawn on the other (red shares $share_1, $share_2)" \
  awk -v a="$share_1" -v b="$share_2" 'BEGIN { exit !((a > 0.3 && b == 0) || (b > 0.3 && a == 0)) }'

# The monitors change while the saver runs (the portrait one turned landscape, the other moved
# beside it): Wine's WM_DISPLAYCHANGE has the children remade for the new layout. (An output
# taken away cannot be shown here: sway 1.7 cannot unplug a headless output, and XWayland keeps
# a disabled one among its monitors.)
"${as_wine[@]}" "$wine_run" reg add "$key" /v "Monitor Mode" /t REG_DWORD /d 2 /f \
  >>"$WORK/saver.log" 2>&1
"${as_wine[@]}" "$wine_run" "$saver" /s >>"$WORK/saver.log" 2>&1 &
saver_pid=$!
gl_children() {  # the sizes of the X windows Wine draws GL children into, sorted
  "${as_wine[@]}" xwininfo -root -tree 2>/dev/null |
    awk '/\+0\+0  \+-1\+-1$/ && $0 !~ / 1x1\+/ { for (i = 1; i <= NF; i++) if ($i ~ /^[0-9]+x[0-9]+\+0\+0$/) { sub(/\+0\+0$/, "", $i); print $i } }' |
    sort | tr '\n' ' '
}
children=""
for _ in $(seq 1 60); do
  children=$(gl_children)
  [ "$children" = "1024x768 600x800 " ] && break
  sleep 0.5
done
check "before the change: a GL child of each monitor ($children)" [ "$children" = "1024x768 600x800 " ]
"${as_user[@]}" swaymsg output HEADLESS-2 transform normal >/dev/null
"${as_user[@]}" swaymsg output HEADLESS-1 position 800 0 >/dev/null
for _ in $(seq 1 40); do
  children=$(gl_children)
  [ "$children" = "1024x768 800x600 " ] && break
  sleep 0.5
done
check "the portrait monitor turned: the children remade for the new layout ($children)" \
  [ "$children" = "1024x768 800x600 " ]
check "... and the saver still runs" still_running "$saver_pid"
sleep 1
share_1=$(red_share HEADLESS-1 wine-monitors-turned)
share_2=$(red_share HEADLESS-2 wine-monitors-turned)
check "... covering both monitors again (red shares $share_1, $share_2)" \
  awk -v a="$share_1" -v b="$share_2" 'BEGIN { exit !(a > 0.3 && b > 0.3) }'
kill "$saver_pid" 2>/dev/null || true
stop_wine
wait "$saver_pid" 2>/dev/null || true

cp "$WORK/saver.log" "$SHOTS/wine-monitors-saver.log" 2>/dev/null || true
finish
