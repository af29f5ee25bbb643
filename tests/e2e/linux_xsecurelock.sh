#!/usr/bin/env bash
# The saver under the real XSecureLock, named by its absolute path as XSecureLock wants it, run
# by an ordinary user: it draws into the window XSecureLock gives (in decimal) with the user's
# settings file, and ends with the locker. Screenshot: screenshots/linux-xsecurelock.png.
source "$(dirname "$0")/linux_lib.bash"
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

make_test_user
mkdir -p "$WORK/bin" "$TEST_HOME/.config/sorvane3d"
cp "$SAVER" "$WORK/bin/sorvane3d"
HACK="$WORK/bin/sorvane3d"
printf '[Sorvane3D]\nBGCR=200\nBGCG=0\nBGCB=150\nNumLines=300\n' \
  >"$TEST_HOME/.config/sorvane3d/settings.ini"
chown -R "$TEST_UID:$TEST_UID" "$TEST_HOME/.config"

start_xvfb || exit 1

echo "== XSECURELOCK_SAVER=$HACK"
as_test_user env XSECURELOCK_SAVER="$HACK" xsecurelock >"$WORK/xsecurelock.log" 2>&1 &
check "the locked screen shows the saver's background" \
  wait_for_share linux-xsecurelock 1024x768+0+0 "$BACKGROUND_HEX" 0.8
check "... with the rain on it" \
  share_at_most "$SHOTS/linux-xsecurelock.png" 1024x768+0+0 "$BACKGROUND_HEX" 0.999
hack_pid=$(pgrep -u "$TEST_UID" -f "^$HACK" | head -n1)
check "the saver runs" [ -n "$hack_pid" ]
window=$(tr '\0' '\n' <"/proc/$hack_pid/environ" 2>/dev/null | sed -n 's/^XSCREENSAVER_WINDOW=//p')
check "it was given its window in decimal (XSCREENSAVER_WINDOW=$window)" \
  grep -Eqx '[1-9][0-9]*' <<<"$window"
# The locker forks itself away from the shell that started it.
locker=$(pgrep -u "$TEST_UID" -x xsecurelock | head -n1)
check "the locker is running" [ -n "$locker" ]

kill -TERM $locker
for i in $(seq 1 50); do kill -0 "$locker" 2>/dev/null || break; sleep 0.1; done
check "the locker ends on SIGTERM" bash -c "! kill -0 $locker 2>/dev/null"
for i in $(seq 1 50); do kill -0 "$hack_pid" 2>/dev/null || break; sleep 0.1; done
check "... and the saver with it" bash -c "! kill -0 $hack_pid 2>/dev/null"
if [ "$FAILURES" -ne 0 ]; then cat "$WORK/xsecurelock.log"; fi
finish
