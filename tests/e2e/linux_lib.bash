# Helpers for the whole-program tests of the Linux program (sourced by tests/e2e/linux_*.sh).
# Needs SORVANE_BUILD_DIR; gives SAVER, WORK (a temporary folder removed at exit), SHOTS, and
# functions for an own Xvfb (xvfb.bash), screenshots, pixel checks and exit codes.

set -u
source "$(dirname "${BASH_SOURCE[0]}")/xvfb.bash"
# In sanitizer builds the GLX driver's own leaks (reported after it is unloaded) and the caches
# GTK and fontconfig keep for the process's life cannot be told apart from ours; the unit and
# render tests check leaks, here only memory errors count.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
: "${SORVANE_BUILD_DIR:?SORVANE_BUILD_DIR must name the build folder}"
SAVER="$SORVANE_BUILD_DIR/sorvane3d"
SHOTS="$SORVANE_BUILD_DIR/screenshots"
mkdir -p "$SHOTS"
WORK=$(mktemp -d /tmp/sorvane-e2e-XXXXXX)
FAILURES=0
PASSES=0
BACKGROUND_HEX="#C80096"   # the settings' background: BGCR=200 BGCG=0 BGCB=150

TEST_UID=""
TEST_HOME=""
EXIT_ACTIONS=()
at_exit() { EXIT_ACTIONS+=("$1"); }  # at_exit 'COMMAND': run by the cleanup, last added first

cleanup() {
  local pid i
  for ((i = ${#EXIT_ACTIONS[@]} - 1; i >= 0; i--)); do eval "${EXIT_ACTIONS[i]}"; done
  for pid in $(jobs -p); do kill "$pid" 2>/dev/null; done
  # What the test user's programs left (a daemon's children): that uid is the test's alone.
  if [ -n "$TEST_UID" ]; then
    for pid in $(pgrep -u "$TEST_UID"); do kill "$pid" 2>/dev/null; done
  fi
  stop_xvfb
  wait 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT
trap 'exit 143' TERM INT  # so that the cleanup runs when ctest or a person stops the test

pass() { PASSES=$((PASSES + 1)); echo "ok: $*"; }
fail() { FAILURES=$((FAILURES + 1)); echo "FAIL: $*"; }
check() {  # check DESCRIPTION COMMAND...
  local what=$1; shift
  if "$@"; then pass "$what"; else fail "$what"; fi
}
finish() {
  if [ "$FAILURES" -ne 0 ]; then  # what the programs said, to tell why
    local log
    for log in "$WORK"/*.err; do
      [ -s "$log" ] && { echo "--- $(basename "$log"):"; tail -n 20 "$log"; }
    done
  fi
  echo "$PASSES passed, $FAILURES failed"
  [ "$FAILURES" -eq 0 ]
}

# A settings file with a background colour the rain never draws, under $WORK/config.
write_settings() {
  mkdir -p "$WORK/config/sorvane3d"
  printf '[Sorvane3D]\nBGCR=200\nBGCG=0\nBGCB=150\n%s' "${1:-}" > "$WORK/config/sorvane3d/settings.ini"
  export XDG_CONFIG_HOME="$WORK/config"
}

# wait_exit_tenths PID TENTHS: the process's exit code, or 124 when it is still running after
# TENTHS tenths of a second (then killed).
wait_exit_tenths() {
  local pid=$1 limit=$2 i
  for i in $(seq 1 "$limit"); do
    if ! kill -0 "$pid" 2>/dev/null; then
      wait "$pid"
      return $?
    fi
    sleep 0.1
  done
  describe_stuck "$pid"
  kill -KILL "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  return 124
}

# What a process that should have ended is doing: each thread's state and the kernel function it
# waits in, and its user-space stacks where gdb is installed.
describe_stuck() {
  local pid=$1 task
  echo "  process $pid is still running; its threads (state, waiting in):"
  for task in /proc/"$pid"/task/*; do
    echo "    $(cut -d' ' -f2,3 "$task/stat" 2>/dev/null) $(cat "$task/wchan" 2>/dev/null)"
  done
  if command -v gdb >/dev/null; then
    timeout 20 gdb -p "$pid" -batch -ex 'thread apply all bt 12' 2>/dev/null | grep -E '^(#|Thread)' |
      sed 's/^/    /' | head -n 60
  fi
}

# wait_exit PID SECONDS: the same in whole seconds.
wait_exit() { wait_exit_tenths "$1" $(($2 * 10)); }

still_running() { kill -0 "$1" 2>/dev/null; }

# Exit code of a command that must end by itself within 10 seconds.
exit_code_of() {
  timeout 10 "$@" >"$WORK/out.txt" 2>"$WORK/err.txt"
  echo $?
}

screenshot() {  # screenshot NAME [WINDOW]: $SHOTS/NAME.png of the root window (or WINDOW)
  /usr/bin/import -window "${2:-root}" "$SHOTS/$1.png"
}

# Share (0..1) of the pixels of FILE's region WxH+X+Y that have exactly the colour HEX.
color_share() {  # color_share FILE GEOMETRY HEX
  /usr/bin/convert "$1" -crop "$2" +repage -fill black +opaque "$3" -fill white -opaque "$3" \
    -format '%[fx:mean]' info:
}

# share_at_least FILE GEOMETRY HEX MIN
share_at_least() {
  local share
  share=$(color_share "$1" "$2" "$3")
  echo "  $(basename "$1") $2: share of $3 = $share (at least $4)"
  awk -v s="$share" -v m="$4" 'BEGIN { exit !(s >= m) }'
}

share_at_most() {
  local share
  share=$(color_share "$1" "$2" "$3")
  echo "  $(basename "$1") $2: share of $3 = $share (at most $4)"
  awk -v s="$share" -v m="$4" 'BEGIN { exit !(s <= m) }'
}

# wait_for_share NAME GEOMETRY HEX MIN: screenshots of the root window into $SHOTS/NAME.png until
# the region shows at least MIN of the colour (the saver may still be starting), 15 s at most.
wait_for_share() {
  local i share
  for i in $(seq 1 30); do
    screenshot "$1"
    share=$(color_share "$SHOTS/$1.png" "$2" "$3")
    if awk -v s="$share" -v m="$4" 'BEGIN { exit !(s >= m) }'; then
      echo "  $1.png $2: share of $3 = $share (at least $4)"
      return 0
    fi
    sleep 0.5
  done
  echo "  $1.png $2: share of $3 = $share, wanted at least $4"
  return 1
}

pixel() {  # pixel FILE X Y: srgb(r,g,b)
  /usr/bin/convert "$1" -format "%[pixel:p{$2,$3}]" info:
}

# Waits until a mapped window with this name exists, 15 s at most (a sanitizer build on a busy
# machine starts slowly); prints its id.
wait_window_named() {
  local i id
  for i in $(seq 1 150); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1)
    if [ -n "$id" ]; then echo "$id"; return 0; fi
    sleep 0.1
  done
  return 1
}

# An ordinary user for programs that refuse to run as root (xscreensaver launches no hacks as
# root): a free uid with no account, its home $TEST_HOME under $WORK. Needs root; without it the
# test is skipped (exit 77).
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
}

# as_test_user COMMAND...: runs it as $TEST_UID with a clean environment.
as_test_user() {
  setpriv --reuid="$TEST_UID" --regid="$TEST_UID" --clear-groups \
    env -i HOME="$TEST_HOME" USER=sorvane-test LOGNAME=sorvane-test DISPLAY="$DISPLAY" \
    PATH=/usr/local/bin:/usr/bin:/bin LANG=C.UTF-8 "$@"
}

# The share of FILE's pixels whose green channel is at least MIN (0..1): glyphs on a background
# without green.
green_share() {  # green_share FILE MIN
  /usr/bin/convert "$1" -channel G -separate -threshold "$(awk -v m="$2" 'BEGIN { print m * 100 }')%" \
    -format '%[fx:mean]' info:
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
  local attempt i share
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
