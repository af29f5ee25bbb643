# Helpers for the whole-program tests of the Windows program under Wine (sourced by
# tests/e2e/wine_*.sh after they set SORVANE_WINEPREFIX to a prefix of their own), on top of
# harness.bash (results, WORK, at_exit, Xvfb, waiting, screenshots and pixels). Gives wine_run,
# saver, key, an own Xvfb for Wine (start_wine_display WIDTHxHEIGHT), registry reads, the Windows
# tests that need a display, and waiting for the program started in the background as saver_pid.

source "$(dirname "${BASH_SOURCE[0]}")/harness.bash"
begin_checks
: "${SORVANE_SOURCE_DIR:?}" "${SORVANE_WINEPREFIX:?}"
export SORVANE_WINEPREFIX
wine_run=$SORVANE_SOURCE_DIR/scripts/wine-run
saver=$SORVANE_BUILD_DIR/Sorvane3D.scr
key='HKCU\Software\Quillfen\Sorvane3D'

saver_pid=""  # the program a test started in the background
saver_rc=""   # its exit code, from wait_saver

stop_wineserver() { WINEPREFIX=$SORVANE_WINEPREFIX wineserver -k 2>/dev/null || true; }
at_exit stop_wineserver

# Wine's desktop process belongs to the display it started on, so the prefix's wineserver starts
# afresh on ours.
start_wine_display() {  # WIDTHxHEIGHT
  start_xvfb "$1" || exit 1
  stop_wineserver
}

# wait_saver SECONDS: until saver_pid ends; saver_rc is its exit code, 124 when it had to be
# killed after SECONDS.
wait_saver() {
  saver_rc=0
  wait_exit "$saver_pid" "$1" || saver_rc=$?
  saver_pid=""
}

# reg_value KEY NAME: the data column of `reg query`, or nothing when the value is missing. The
# name may hold spaces. awk reads to the end, so that no writer before it dies of a closed pipe.
reg_value() {
  { "$wine_run" reg query "$1" /v "$2" 2>/dev/null || true; } | tr -d '\r' |
    awk -v name="$2" '{ line = $0; sub(/^[ \t]+/, "", line) }
      !found && substr(line, 1, length(name)) == name {
        rest = substr(line, length(name) + 1)
        if (match(rest, /^[ \t]+REG_[A-Z_]+[ \t]*/)) { print substr(rest, RLENGTH + 1); found = 1 }
      }'
}

# Runs win32_tests.exe on this display with a test filter and the given VAR=value settings; it
# passes when the run ends with 0, passed at least one test and skipped none.
windows_tests() {  # what, log file name, filter, [VAR=value...]
  local what=$1 log=$SHOTS/$2 filter=$3 rc=0
  shift 3
  env "$@" "$wine_run" "$SORVANE_BUILD_DIR/tests/win32_tests.exe" --gtest_filter="$filter" \
    > "$log" 2>&1 || rc=$?
  if [ "$rc" = 0 ] && grep -q '^\[  PASSED  \] [1-9]' "$log" && ! grep -q SKIPPED "$log"; then
    pass "$what"
  else
    fail "$what (exit $rc):"; cat "$log"
  fi
}
