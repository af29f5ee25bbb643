# Helpers for the whole-program tests of the Linux program (sourced by tests/e2e/linux_*.sh), on
# top of harness.bash (results, WORK, at_exit, Xvfb, waiting, screenshots and pixels). Needs
# SORVANE_BUILD_DIR; gives SAVER, the settings' background colour, and an ordinary user with its
# own xscreensaver daemon.

set -u
source "$(dirname "${BASH_SOURCE[0]}")/harness.bash"
begin_checks
# In sanitizer builds the GLX driver's own leaks (reported after it is unloaded) and the caches
# GTK and fontconfig keep for the process's life cannot be told apart from ours; the unit and
# render tests check leaks, here only memory errors count.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
SAVER="$SORVANE_BUILD_DIR/sorvane3d"
BACKGROUND_HEX="#C80096"   # the settings' background: BGCR=200 BGCG=0 BGCB=150

TEST_UID=""
TEST_HOME=""
DAEMON_PID=""

# A settings file with a background colour the rain never draws, under $WORK/config.
write_settings() {
  mkdir -p "$WORK/config/sorvane3d"
  printf '[Sorvane3D]\nBGCR=200\nBGCG=0\nBGCB=150\n%s' "${1:-}" > "$WORK/config/sorvane3d/settings.ini"
  export XDG_CONFIG_HOME="$WORK/config"
}

# An ordinary user for programs that refuse to run as root (xscreensaver launches no hacks as
# root): a free uid with no account, its home $TEST_HOME under $WORK. Needs root; without it the
# test is skipped (exit 77). What that uid still runs at exit (a daemon's children) is ended then:
# the uid is the test's alone.
make_test_user() {
  if [ "$(id -u)" -ne 0 ]; then
    echo "skipped: running the daemon as an ordinary user needs root"
    exit 77
  fi
  # From this shell's pid, so tests running side by side take different ones.
  local uid=$((61000 + $$ % 3000))
  while getent passwd "$uid" >/dev/null || getent group "$uid" >/dev/null ||
    pgrep -u "$uid" >/dev/null; do
    uid=$((uid + 1))
  done
  TEST_UID=$uid
  TEST_HOME="$WORK/home"
  mkdir -p "$TEST_HOME"
  chown "$TEST_UID:$TEST_UID" "$TEST_HOME"
  chmod 755 "$WORK"
  at_exit 'for pid in $(pgrep -u "$TEST_UID"); do kill "$pid" 2>/dev/null; done'
}

# as_test_user COMMAND...: runs it as $TEST_UID with a clean environment.
as_test_user() {
  setpriv --reuid="$TEST_UID" --regid="$TEST_UID" --clear-groups \
    env -i HOME="$TEST_HOME" USER=sorvane-test LOGNAME=sorvane-test DISPLAY="$DISPLAY" \
    PATH=/usr/local/bin:/usr/bin:/bin LANG=C.UTF-8 "$@"
}

# A Wayland session's ground for the test user (after make_test_user): its runtime folder
# $RUNTIME, a network namespace of the test's own (NETNS_PID: the X servers of other tests on this
# machine listen on abstract sockets, which would clash with the X display an XWayland picks) and
# AS_USER, the command prefix that runs as the test user in that namespace on compositor
# wayland-1: "${AS_USER[@]}" COMMAND &, and $! is the command itself.
prepare_wayland_user() {
  RUNTIME="$WORK/runtime"
  mkdir -p "$RUNTIME"
  chown "$TEST_UID:$TEST_UID" "$RUNTIME"
  chmod 700 "$RUNTIME"
  unshare --net sleep infinity &
  NETNS_PID=$!
  at_exit 'kill "$NETNS_PID" 2>/dev/null'
  sleep 0.2
  AS_USER=(nsenter --net --target "$NETNS_PID" setpriv --reuid="$TEST_UID" --regid="$TEST_UID"
    --clear-groups env -i HOME="$TEST_HOME" USER=sorvane-test LOGNAME=sorvane-test
    PATH=/usr/local/bin:/usr/bin:/bin LANG=C.UTF-8 XDG_RUNTIME_DIR="$RUNTIME"
    XDG_CONFIG_HOME="$WORK/config" WAYLAND_DISPLAY=wayland-1 SWAYSOCK="$RUNTIME/sway.sock"
    ASAN_OPTIONS="$ASAN_OPTIONS")
}

# Starts the xscreensaver daemon as the test user, its log in $WORK/daemon.log, its pid in
# DAEMON_PID, and waits (10 s at most) until it answers.
start_xscreensaver() {
  as_test_user xscreensaver -no-splash -verbose >"$WORK/daemon.log" 2>&1 &
  DAEMON_PID=$!
  local i
  for i in $(seq 1 50); do
    as_test_user xscreensaver-command -version >/dev/null 2>&1 && return 0
    sleep 0.2
  done
  return 1
}

# blank_with_xscreensaver NAME GEOMETRY HEX MIN: asks the test user's xscreensaver daemon to blank
# the screen until the root window's screenshot $SHOTS/NAME.png shows HEX over at least MIN of
# GEOMETRY. A daemon that has only just started may not hear the first request, so it is asked
# again every 3 seconds, eight times at most.
blank_with_xscreensaver() {
  local attempt i share=""
  for attempt in 1 2 3 4 5 6 7 8; do
    as_test_user xscreensaver-command -activate >"$WORK/activate.txt" 2>&1
    for i in 1 2 3 4 5 6; do
      sleep 0.5
      screenshot "$1"
      share=$(color_share "$SHOTS/$1.png" "$2" "$3")
      if awk -v s="$share" -v m="$4" 'BEGIN { exit !(s >= m) }'; then
        echo "  $1.png $2: share of $3 = $share (at least $4)"
        return 0
      fi
    done
  done
  echo "  $1.png $2: share of $3 = $share, wanted at least $4"
  echo "  xscreensaver-command -activate said: $(cat "$WORK/activate.txt")"
  echo "  ... and -time: $(as_test_user xscreensaver-command -time 2>&1)"
  return 1
}
