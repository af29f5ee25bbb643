#!/usr/bin/env bash
# The Windows installer under Wine, silently (/S) as a deployment runs it: the files it puts in
# place, the Add/Remove Programs entry, the current screen saver only when asked (/CURRENT), and
# the uninstaller run as Add/Remove Programs runs it (QuietUninstallString), which takes all of
# that away again but keeps the user's settings and someone else's current screen saver.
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

# A clean start: whatever an interrupted run left.
rm -f "$installed_scr"
rm -rf "$drive_c/Program Files/Quillfen"
for each_key in "$uninstall_key" "$settings_key"; do "$wine_run" reg delete "$each_key" /f >/dev/null 2>&1 || true; done
"$wine_run" reg add "$settings_key" /v BGCR /t REG_DWORD /d 7 /f >/dev/null 2>&1
other='C:\windows\system32\other.scr'

echo "-- installed without /CURRENT while another saver is the current one"
"$wine_run" reg add "$desktop_key" /v SCRNSAVE.EXE /t REG_SZ /d "$other" /f >/dev/null 2>&1
run_installer "the installer"
expect_installed
expect_value "$desktop_key" SCRNSAVE.EXE "$other" "without /CURRENT the current saver stays the other one"
rc=0
"$wine_run" 'C:\windows\system32\Sorvane3D.scr' /p >/dev/null 2>&1 || rc=$?
if [ "$rc" = 255 ]; then pass "the installed saver runs (/p without a handle ends with 255)"
else fail "the installed saver gave $rc for /p without a handle, not 255"; fi
run_installer "installing again over it"
expect_installed
run_uninstaller
expect_removed
expect_value "$desktop_key" SCRNSAVE.EXE "$other" "uninstalling keeps the other current saver"

echo "-- installed with /CURRENT"
run_installer "the installer with /CURRENT" /CURRENT
expect_installed
expect_value "$desktop_key" SCRNSAVE.EXE 'C:\windows\system32\Sorvane3D.scr' "/CURRENT makes it the current saver"
expect_value "$desktop_key" ScreenSaveActive 1 "/CURRENT switches the screen saver on"
run_uninstaller
expect_removed
expect_value "$desktop_key" SCRNSAVE.EXE "" "uninstalling forgets it as the current saver"

echo "-- the current saver named in other letter case"
run_installer "the installer"
"$wine_run" reg add "$desktop_key" /v SCRNSAVE.EXE /t REG_SZ /d 'C:\WINDOWS\SYSTEM32\SORVANE3D.SCR' /f >/dev/null 2>&1
run_uninstaller
expect_removed
expect_value "$desktop_key" SCRNSAVE.EXE "" "uninstalling forgets it whatever the letter case"

"$wine_run" reg delete "$settings_key" /f >/dev/null 2>&1 || true
finish
