# Helpers for the whole-program tests of the Windows program under Wine (sourced by
# tests/e2e/wine_*.sh after they set SORVANE_WINEPREFIX to a prefix of their own). Gives
# wine_run, saver, shots, key, pass/fail, an own Xvfb (start_wine_display WIDTHxHEIGHT), pixel reads and
# waiting for the program started in the background as saver_pid.

: "${SORVANE_SOURCE_DIR:?}" "${SORVANE_BUILD_DIR:?}" "${SORVANE_WINEPREFIX:?}"
export SORVANE_WINEPREFIX
wine_run=$SORVANE_SOURCE_DIR/scripts/wine-run
saver=$SORVANE_BUILD_DIR/Sorvane3D.scr
shots=$SORVANE_BUILD_DIR/screenshots
mkdir -p "$shots"
key='HKCU\Software\Quillfen\Sorvane3D'

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }
finish() {
  if [ "$failures" -ne 0 ]; then echo "$failures check(s) failed"; exit 1; fi
  echo "all checks passed"
}

source "$(dirname "${BASH_SOURCE[0]}")/xvfb.bash"
saver_pid=
wm_pid=  # a window manager a test starts
cleanup() {
  [ -n "$saver_pid" ] && kill "$saver_pid" 2>/dev/null || true
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null || true
  WINEPREFIX=$SORVANE_WINEPREFIX wineserver -k 2>/dev/null || true
  stop_xvfb
}
trap cleanup EXIT

# Wine's desktop process belongs to the display it started on, so the prefix's wineserver starts
# afresh on ours.
start_wine_display() {  # WIDTHxHEIGHT
  start_xvfb "$1" || exit 1
  WINEPREFIX=$SORVANE_WINEPREFIX wineserver -k 2>/dev/null || true
}

# Runs win32_tests.exe on this display with a test filter and the given VAR=value settings; it
# passes when the run ends with 0, passed at least one test and skipped none.
windows_tests() {  # what, log file name, filter, [VAR=value...]
  local what=$1 log=$shots/$2 filter=$3 rc=0
  shift 3
  env "$@" "$wine_run" "$SORVANE_BUILD_DIR/tests/win32_tests.exe" --gtest_filter="$filter" \
    > "$log" 2>&1 || rc=$?
  if [ "$rc" = 0 ] && grep -q '^\[  PASSED  \] [1-9]' "$log" && ! grep -q SKIPPED "$log"; then
    pass "$what"
  else
    fail "$what (exit $rc):"; cat "$log"
  fi
}

pixel() { /usr/bin/convert "$1" -format "%[pixel:p{$2}]" info:; }
running() { kill -0 "$saver_pid" 2>/dev/null; }
wait_exit() {  # seconds; sets saver_rc
  for _ in $(seq 1 $(($1 * 5))); do
    running || break
    sleep 0.2
  done
  if running; then saver_rc=timeout; return; fi
  saver_rc=0
  wait "$saver_pid" || saver_rc=$?
  saver_pid=
}
