#!/usr/bin/env bash
# The Windows installer under Wine, silently (/S) as a deployment runs it: the files it puts in
# place, the Add/Remove Programs entry, the current screen saver only when asked (/CURRENT), and
# the uninstaller run as Add/Remove Programs runs it (QuietUninstallString), which takes all of
# that away again but keeps the user's settings and someone else's current screen saver, and
# puts back the current screen saver and ScreenSaveActive that /CURRENT replaced. Then once as a
# person clicks through it, on a display: its pages in order, none asking for an agreement, and
# the finish page's option that opens the screen-saver settings.
set -euo pipefail

: "${SORVANE_BUILD_DIR:?}" "${SORVANE_VERSION:?}"
# A prefix of this test's own: what one case installs must not leak into the other tests.
export SORVANE_WINEPREFIX=$SORVANE_BUILD_DIR/wineprefix-installer
source "$(dirname "${BASH_SOURCE[0]}")/wine_lib.bash"
installer=$SORVANE_BUILD_DIR/Sorvane3D-$SORVANE_VERSION-setup.exe
unset DISPLAY  # silent: nothing is shown, so no display is needed

if [ ! -f "$installer" ]; then
  fail "no installer at $installer (makensis missing? run scripts/install-deps)"
  finish || exit 1
fi

drive_c=$SORVANE_WINEPREFIX/drive_c
installed_scr=$drive_c/windows/system32/Sorvane3D.scr
folder=$drive_c/Program\ Files/Quillfen/Sorvane3D
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Sorvane3D'
desktop_key='HKCU\Control Panel\Desktop'
settings_key='HKCU\Software\Quillfen\Sorvane3D'

wait_wine() { WINEPREFIX=$SORVANE_WINEPREFIX wineserver -w; }
expect_value() {  # key, name, expected data ("" for missing), what
  local got
  got=$(reg_value "$1" "$2")
  if [ "$got" = "$3" ]; then pass "$4"; else fail "$4: \"$got\", not \"$3\""; fi
}
run_installer() {  # what, options...
  local what=$1 rc=0
  shift
  "$wine_run" "$installer" /S "$@" >/dev/null 2>&1 || rc=$?
  wait_wine
  if [ "$rc" = 0 ]; then pass "$what exits with 0"; else fail "$what exits with $rc"; fi
}
# As Add/Remove Programs does: the entry's QuietUninstallString. The uninstaller copies itself to
# the temporary folder and runs from there, so the end is when the prefix has no process left.
run_uninstaller() {
  local command program rc=0
  command=$(reg_value "$uninstall_key" QuietUninstallString)
  program=$(sed -n 's/^"\([^"]*\)" \/S$/\1/p' <<<"$command")
  if [ -z "$program" ]; then fail "no quiet uninstall command (\"$command\")"; return; fi
  "$wine_run" "$program" /S >/dev/null 2>&1 || rc=$?
  wait_wine
  if [ "$rc" = 0 ]; then pass "the uninstaller exits with 0"; else fail "the uninstaller exits with $rc"; fi
}
expect_installed() {
  check "the saver is in the system folder, as built" cmp -s "$installed_scr" "$SORVANE_BUILD_DIR/Sorvane3D.scr"
  check "the read-me and the uninstaller are in Program Files\\Quillfen\\Sorvane3D" \
    test -f "$folder/readme.htm" -a -f "$folder/uninstall.exe"
  expect_value "$uninstall_key" DisplayName "Sorvane 3D" "Add/Remove Programs lists \"Sorvane 3D\""
  expect_value "$uninstall_key" DisplayVersion "$SORVANE_VERSION" "the entry's version is the build's"
  expect_value "$uninstall_key" Publisher "Quillfen" "the entry names the maker"
  expect_value "$uninstall_key" UninstallString '"C:\Program Files\Quillfen\Sorvane3D\uninstall.exe"' \
    "the entry's uninstall command"
  expect_value "$uninstall_key" DisplayIcon 'C:\windows\system32\Sorvane3D.scr,0' "the entry's icon is the saver's"
}
expect_removed() {
  check "the saver is gone from the system folder" test ! -e "$installed_scr"
  check "the Quillfen folder in Program Files is gone" test ! -e "$drive_c/Program Files/Quillfen"
  if "$wine_run" reg query "$uninstall_key" >/dev/null 2>&1; then fail "the Add/Remove Programs entry is left"
  else pass "the Add/Remove Programs entry is gone"; fi
  expect_value "$settings_key" BGCR 0x7 "the user's settings are kept"
}
set_desktop() {  # SCRNSAVE.EXE, ScreenSaveActive ("" removes the value)
  local name value
  for name in SCRNSAVE.EXE ScreenSaveActive; do
    value=$1
    shift
    if [ -n "$value" ]; then
      "$wine_run" reg add "$desktop_key" /v "$name" /t REG_SZ /d "$value" /f >/dev/null 2>&1
    else
      "$wine_run" reg delete "$desktop_key" /v "$name" /f >/dev/null 2>&1 || true
    fi
  done
}
expect_desktop() {  # SCRNSAVE.EXE, ScreenSaveActive ("" for missing), when
  expect_value "$desktop_key" SCRNSAVE.EXE "$1" "$3 the current saver is ${1:-none}"
  expect_value "$desktop_key" ScreenSaveActive "$2" "$3 ScreenSaveActive is ${2:-missing}"
}

# A clean start: whatever an interrupted run left.
rm -f "$installed_scr"
rm -rf "$drive_c/Program Files/Quillfen"
for each_key in "$uninstall_key" "$settings_key"; do "$wine_run" reg delete "$each_key" /f >/dev/null 2>&1 || true; done
"$wine_run" reg add "$settings_key" /v BGCR /t REG_DWORD /d 7 /f >/dev/null 2>&1
other='C:\windows\system32\other.scr'
ours='C:\windows\system32\Sorvane3D.scr'

echo "-- installed without /CURRENT while another saver is the current one, switched off"
set_desktop "$other" 0
run_installer "the installer"
expect_installed
expect_desktop "$other" 0 "without /CURRENT"
rc=0
"$wine_run" 'C:\windows\system32\Sorvane3D.scr' /p >/dev/null 2>&1 || rc=$?
if [ "$rc" = 255 ]; then pass "the installed saver runs (/p without a handle ends with 255)"
else fail "the installed saver gave $rc for /p without a handle, not 255"; fi
run_installer "installing again over it"
expect_installed
run_uninstaller
expect_removed
expect_desktop "$other" 0 "after uninstalling,"

echo "-- installed with /CURRENT over another saver, switched off"
run_installer "the installer with /CURRENT" /CURRENT
expect_installed
expect_desktop "$ours" 1 "with /CURRENT"
run_uninstaller
expect_removed
expect_desktop "$other" 0 "after uninstalling, as before /CURRENT,"

echo "-- installed with /CURRENT twice where there was no screen saver"
set_desktop "" ""
run_installer "the installer with /CURRENT" /CURRENT
run_installer "installing again over it with /CURRENT" /CURRENT
expect_desktop "$ours" 1 "with /CURRENT twice"
run_uninstaller
expect_removed
expect_desktop "" "" "after uninstalling, as before the first /CURRENT,"

echo "-- installed with /CURRENT, then another saver chosen"
set_desktop "$other" 0
run_installer "the installer with /CURRENT" /CURRENT
set_desktop 'C:\windows\system32\third.scr' 1
run_uninstaller
expect_removed
expect_desktop 'C:\windows\system32\third.scr' 1 "after uninstalling, as the user chose,"

echo "-- installed without /CURRENT, then chosen by the user under another letter case"
set_desktop "$other" 0
run_installer "the installer"
set_desktop 'C:\WINDOWS\SYSTEM32\SORVANE3D.SCR' 1
run_uninstaller
expect_removed
expect_desktop "" 1 "after uninstalling, whatever the letter case, the file gone and the rest left,"

echo "-- clicked through on a display"
start_wine_display 1024x768
pages_log=$SHOTS/installer_pages.log
# Traced by hand rather than through wine-run, which silences Wine: the trace shows which
# programs the installer starts.
rc=0
installer_windows=$("$wine_run" winepath -w "$installer" 2>/dev/null | tr -d '\r')
WINEPREFIX=$SORVANE_WINEPREFIX WINEARCH=win64 WINEDLLOVERRIDES='mscoree,mshtml=' \
  WINEDEBUG=-all,+process wine "$SORVANE_BUILD_DIR/tests/installer_pages.exe" "$installer_windows" \
  --finish-options=1,0 >"$pages_log" 2>"$WORK/installer_pages.trace" || rc=$?
wait_wine
tr -d '\r' <"$pages_log" >"$WORK/pages.txt"
# The page that installs goes on by itself, so it may or may not be seen.
pages=$(sed -n 's/^page: //p' "$WORK/pages.txt" | grep -v '^Install' | paste -sd '|')
expected='Licence and picture credits|Choose Components|Completing Sorvane 3D Setup'
if [ "$rc" = 0 ] && [ "$pages" = "$expected" ]; then pass "the pages in order: $pages"
else fail "the pages: \"$pages\" (exit $rc), not \"$expected\""; cat "$WORK/pages.txt"; fi
first_next=$(sed -n '2s/^next: //p' "$WORK/pages.txt")
if [ "$first_next" = '&Next >' ]; then pass "the first page, the licence, goes on with Next"
else fail "the first page's button reads \"$first_next\""; fi
if grep -qi 'agree' "$WORK/pages.txt"; then fail "a page asks for an agreement"
else pass "no page asks for an agreement"; fi
check "the finish page offers to open the screen-saver settings, checked" \
  grep -qx 'option: \[x\] Open the screen-saver settings' "$WORK/pages.txt"
check "... and to show the read-me, with the credits" grep -qx 'option: \[ \] &Show Readme' "$WORK/pages.txt"
check "the installer ends with 0" grep -qx 'exit code 0' "$WORK/pages.txt"
check "Finish opens the screen-saver settings" \
  grep -qF '\\system32\\control.exe\" desk.cpl,,@screensaver"' "$WORK/installer_pages.trace"
if grep -q '^left: ' "$WORK/pages.txt"; then fail "windows were left open: $(grep '^left: ' "$WORK/pages.txt")"
else pass "no window is left open after Finish, no error box"; fi
expect_installed
unset DISPLAY
run_uninstaller
expect_removed

"$wine_run" reg delete "$settings_key" /f >/dev/null 2>&1 || true
finish
