# An X server of our own, the one way every test, script and benchmark here starts one (sourced,
# through harness.bash).
#   start_xvfb [WIDTHxHEIGHT [XVFB_OPTION...]]  1024x768 by default; exports DISPLAY, sets
#                                              XVFB_PID; returns 1, saying why on stderr, if it won't
#   stop_xvfb                                  ends it and waits until it is gone

XVFB_PID=""
XVFB_DIR=""

start_xvfb() {
  local size=${1:-1024x768} i
  if [ $# -gt 0 ]; then shift; fi
  XVFB_DIR=$(mktemp -d /tmp/sorvane-xvfb-XXXXXX)
  # Xvfb picks a free display itself and writes its number to fd 3 once it accepts clients.
  # -noreset: without it the server resets whenever its last client leaves, so a program started
  # at that moment cannot open the display, and monitors set with xrandr --setmonitor vanish.
  Xvfb -displayfd 3 -noreset -screen 0 "${size}x24" -nolisten tcp "$@" 3>"$XVFB_DIR/display" \
    >"$XVFB_DIR/log" 2>&1 &
  XVFB_PID=$!
  for i in $(seq 1 150); do
    if [ -s "$XVFB_DIR/display" ] || ! kill -0 "$XVFB_PID" 2>/dev/null; then break; fi
    sleep 0.1
  done
  if [ ! -s "$XVFB_DIR/display" ]; then
    { echo "Xvfb did not start:"; cat "$XVFB_DIR/log"; } >&2
    return 1
  fi
  export DISPLAY=":$(head -n1 "$XVFB_DIR/display")"
  echo "Xvfb on $DISPLAY"
}

stop_xvfb() {
  local i
  if [ -n "$XVFB_PID" ]; then
    kill "$XVFB_PID" 2>/dev/null || true
    # Gone before another server starts: one still shutting down can remove the socket of a new
    # one that took its display number, and every later client then fails to connect.
    for i in $(seq 1 100); do
      kill -0 "$XVFB_PID" 2>/dev/null || break
      sleep 0.05
    done
  fi
  if [ -n "$XVFB_DIR" ]; then rm -rf "$XVFB_DIR"; fi
  XVFB_PID=""
  XVFB_DIR=""
}
