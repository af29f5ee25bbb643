# What every whole-program test, and the scripts and benchmarks that start an X server, share
# (sourced): an Xvfb of their own (xvfb.bash), a work folder, exit actions, waiting for a
# process, screenshots and pixel reads; for the tests (after begin_checks) the results.
#
# Sourcing it needs no variable and sets no shell option but -E (see harness_error). It gives
#   WORK                  a temporary folder, removed at exit
#   at_exit 'COMMAND'     run at exit, last added first, after the background jobs are killed
#                         and before the Xvfb is stopped
#   begin_checks          this shell is a test: SHOTS, the tally, and an end before `finish`
#                         reported as a failure (see there)
# At exit, or on SIGTERM or SIGINT (exit 143), the background jobs are killed, the exit actions
# run, the Xvfb stops and WORK goes. Under `set -e` the command that stopped the shell is named.

source "$(dirname "${BASH_SOURCE[0]}")/xvfb.bash"

WORK=$(mktemp -d /tmp/sorvane-XXXXXX)
EXIT_ACTIONS=()
at_exit() { EXIT_ACTIONS+=("$1"); }

PASSES=0
FAILURES=0
HARNESS_CHECKS=""    # set by begin_checks
HARNESS_FINISHED=""  # set by finish
HARNESS_ERROR=""     # the command that stopped a `set -e` shell

# Recorded, not printed: inside a command substitution a print would land in the variable. -E
# makes the trap see failures inside functions too, which is where `set -e` stops most often.
set -E
harness_error() {  # harness_error STATUS COMMAND FILE LINE
  [[ $- == *e* ]] && HARNESS_ERROR="\`$2\` ended with $1 (${3##*/} line $4)"
  return 0
}
trap 'harness_error $? "$BASH_COMMAND" "${BASH_SOURCE[0]:-$0}" "$LINENO"' ERR

harness_exit() {
  local status=$1 pid i
  set +eu  # the clean-up runs to its end whatever fails in it
  trap - ERR
  if [ -n "$HARNESS_CHECKS" ] && [ -z "$HARNESS_FINISHED" ] && [ "$status" != 77 ]; then
    FAILURES=$((FAILURES + 1))
    if [ -n "$HARNESS_ERROR" ]; then
      echo "FAIL: the test stopped before its end: $HARNESS_ERROR"
    elif [ "$status" = 143 ]; then
      echo "FAIL: the test was stopped by a signal before its end (a timeout?)"
    elif [ "$status" = 0 ]; then
      echo "FAIL: the test ended without its tally (finish)"
    else
      echo "FAIL: the test stopped before its end with exit status $status (the shell's message, if any, is above)"
    fi
    show_logs
    echo "$PASSES passed, $FAILURES failed"
    [ "$status" != 0 ] || status=1
  elif [ -z "$HARNESS_CHECKS" ] && [ "$status" != 0 ] && [ -n "$HARNESS_ERROR" ]; then
    echo "${0##*/}: stopped: $HARNESS_ERROR" >&2
  fi
  for pid in $(jobs -p); do kill "$pid" 2>/dev/null; done
  for ((i = ${#EXIT_ACTIONS[@]} - 1; i >= 0; i--)); do eval "${EXIT_ACTIONS[i]}"; done
  stop_xvfb
  wait 2>/dev/null
  rm -rf "$WORK"
  exit "$status"
}
trap 'harness_exit $?' EXIT
trap 'exit 143' TERM INT  # so that the clean-up runs when ctest or a person stops the run

# ---------------------------------------------------------------- results
# begin_checks: needs SORVANE_BUILD_DIR; SHOTS is its screenshots folder, kept for people to look
# at. From here on an exit other than 77 (skipped) before `finish` counts as a failure, said as
# one with the tally and the logs, so a test stopped by `set -e`, `set -u` or a timeout still
# says why.
begin_checks() {
  : "${SORVANE_BUILD_DIR:?SORVANE_BUILD_DIR must name the build folder}"
  SHOTS=$SORVANE_BUILD_DIR/screenshots
  mkdir -p "$SHOTS"
  HARNESS_CHECKS=1
}

pass() { PASSES=$((PASSES + 1)); echo "ok: $*"; }
fail() { FAILURES=$((FAILURES + 1)); echo "FAIL: $*"; }
check() {  # check DESCRIPTION COMMAND...
  local what=$1
  shift
  if "$@"; then pass "$what"; else fail "$what"; fi
}

# The last lines of what the programs said: each non-empty $WORK/*.err and $WORK/*.log.
show_logs() {
  local log
  for log in "$WORK"/*.err "$WORK"/*.log; do
    if [ -s "$log" ]; then echo "--- $(basename "$log"):"; tail -n 20 "$log"; fi
  done
}

# The tally; false when a check failed, after the programs' logs.
finish() {
  HARNESS_FINISHED=1
  if [ "$FAILURES" -ne 0 ]; then show_logs; fi
  echo "$PASSES passed, $FAILURES failed"
  [ "$FAILURES" -eq 0 ]
}

# ---------------------------------------------------------------- processes
# wait_exit_tenths PID TENTHS: the process's exit code, or 124 when it is still running after
# TENTHS tenths of a second (then described and killed).
wait_exit_tenths() {
  local pid=$1 limit=$2 i rc
  for i in $(seq 1 "$limit"); do
    if ! kill -0 "$pid" 2>/dev/null; then
      rc=0
      wait "$pid" || rc=$?
      return "$rc"
    fi
    sleep 0.1
  done
  describe_stuck "$pid"
  kill -KILL "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  return 124
}

# wait_exit PID SECONDS: the same in whole seconds.
wait_exit() { wait_exit_tenths "$1" $(($2 * 10)); }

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
  return 0
}

still_running() { kill -0 "$1" 2>/dev/null; }

# Exit code of a command that must end by itself within 10 seconds; what it said is in
# $WORK/out.txt and $WORK/err.txt.
exit_code_of() {
  local rc=0
  timeout 10 "$@" >"$WORK/out.txt" 2>"$WORK/err.txt" || rc=$?
  echo "$rc"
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

# ---------------------------------------------------------------- screenshots and pixels
# /usr/bin's ImageMagick by name: /usr/local/bin may hold a stand-in of the same name.
screenshot() {  # screenshot NAME [WINDOW]: $SHOTS/NAME.png of the root window (or WINDOW)
  /usr/bin/import -window "${2:-root}" "$SHOTS/$1.png"
}

pixel() {  # pixel FILE X Y: srgb(r,g,b)
  /usr/bin/convert "$1" -format "%[pixel:p{$2,$3}]" info:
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
  local i share=""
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

# The share of FILE's pixels whose green channel is at least MIN (0..1): glyphs on a background
# without green.
green_share() {  # green_share FILE MIN
  /usr/bin/convert "$1" -channel G -separate -threshold "$(awk -v m="$2" 'BEGIN { print m * 100 }')%" \
    -format '%[fx:mean]' info:
}
