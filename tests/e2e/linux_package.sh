#!/usr/bin/env bash
# The two .deb files: built by CPack from this build, lintian-clean (information tags aside),
# installed into this machine with apt-get, the installed hack run as MATE and a person would run
# it, --render once its helper package is there, then both removed again without a trace. Needs root (skipped otherwise) and leaves alone a
# machine where the package is already installed. Screenshot: screenshots/linux-package-*.png.
source "$(dirname "$0")/linux_lib.bash"
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

if [ "$(id -u)" -ne 0 ]; then
  echo "skipped: installing a package needs root"
  exit 77
fi
if grep -q '^SORVANE_SANITIZE:BOOL=ON' "$SORVANE_BUILD_DIR/CMakeCache.txt" 2>/dev/null; then
  echo "skipped: packages are made from the release build, not a sanitizer build"
  exit 77
fi
if dpkg-query -W -f='${Status}' sorvane3d sorvane3d-render 2>/dev/null | grep -q 'ok installed'; then
  echo "skipped: sorvane3d is already installed here, and this test would remove it"
  exit 77
fi
APT=(apt-get -y -q -o DPkg::Lock::Timeout=300)
# A test stopped half way still removes what it installed.
remove_packages() {
  if dpkg-query -W sorvane3d sorvane3d-render >/dev/null 2>&1; then
    "${APT[@]}" remove --purge sorvane3d sorvane3d-render >/dev/null 2>&1
  fi
}
at_exit remove_packages

echo "== the packages"
cpack -G DEB -B "$WORK/package" --config "$SORVANE_BUILD_DIR/CPackConfig.cmake" \
  >"$WORK/cpack.log" 2>&1
deb=$(ls "$WORK"/package/sorvane3d_*_amd64.deb 2>/dev/null | head -n1)
render_deb=$(ls "$WORK"/package/sorvane3d-render_*_amd64.deb 2>/dev/null | head -n1)
check "cpack makes both" test -n "$deb" -a -n "$render_deb"
[ -n "$deb" ] && [ -n "$render_deb" ] || { cat "$WORK/cpack.log"; finish; exit 1; }
depends=$(dpkg-deb -f "$deb" Depends)
render_depends=$(dpkg-deb -f "$render_deb" Depends)
echo "  sorvane3d Depends: $depends"
echo "  sorvane3d-render Depends: $render_depends"
has() { grep -q -- "$2" <<<"$1"; }
check "the saver's dependencies come from its binary (libX11, libGLX, libOpenGL)" \
  bash -c "$(declare -f has); has '$depends' libx11-6 && has '$depends' libglx0 && has '$depends' libopengl0"
check "... the Wayland host's too (gtk-layer-shell, libwayland-client, wayland-egl, EGL)" \
  bash -c "$(declare -f has); has '$depends' libgtk-layer-shell0 && has '$depends' libwayland-client0 &&
    has '$depends' libwayland-egl1 && has '$depends' libegl1"
check "... and OSMesa is not one of them" bash -c "$(declare -f has); ! has '$depends' osmesa"
check "the render helper's take OSMesa and the saver" \
  bash -c "$(declare -f has); has '$render_depends' libosmesa6 && has '$render_depends' 'sorvane3d (='"
# Information tags stay: the .comment section CPack's plain strip leaves, and the words of the
# saver's own messages ("alocating").
lintian --fail-on error,warning "$deb" "$render_deb" >"$WORK/lintian.txt" 2>&1
rc=$?
check "lintian finds no error or warning (got $rc)" [ "$rc" = 0 ]
grep -E '^[EW]:' "$WORK/lintian.txt"

echo "== each package's summary says what it is"
summary=$(dpkg-deb -f "$deb" Description | head -n1)
render_summary=$(dpkg-deb -f "$render_deb" Description | head -n1)
echo "  sorvane3d: $summary"
echo "  sorvane3d-render: $render_summary"
check "the saver's names the screen saver" grep -q "screen saver$" <<<"$summary"
check "the render helper's names a frame renderer" grep -q "frame renderer" <<<"$render_summary"
check "... and is not the saver's" [ "$render_summary" != "$summary" ]

echo "== apt-get install ./$(basename "$deb")"
(cd "$WORK/package" && "${APT[@]}" install "./$(basename "$deb")") >"$WORK/install.log" 2>&1
rc=$?
check "it installs (got $rc)" [ "$rc" = 0 ]
[ "$rc" = 0 ] || tail -n 20 "$WORK/install.log"
for file in /usr/libexec/xscreensaver/sorvane3d /usr/share/xscreensaver/config/sorvane3d.xml \
  /usr/share/applications/screensavers/sorvane3d.desktop \
  /usr/share/applications/sorvane3d-settings.desktop /usr/share/man/man6/sorvane3d.6.gz \
  /usr/share/icons/hicolor/48x48/apps/sorvane3d.png /usr/share/doc/sorvane3d/copyright; do
  check "$file is installed" [ -f "$file" ]
done
check "/usr/bin/sorvane3d leads to the hack" \
  [ "$(readlink -f /usr/bin/sorvane3d)" = /usr/libexec/xscreensaver/sorvane3d ]
check "man finds the page" [ "$(man -w 6 sorvane3d 2>/dev/null)" = /usr/share/man/man6/sorvane3d.6.gz ]
# The credits test checks packaging/copyright against the pictures; this is the one shipped.
check "the installed copyright file credits the pictures as packaging/copyright does" \
  cmp -s /usr/share/doc/sorvane3d/copyright "$SORVANE_SOURCE_DIR/packaging/copyright"
check "... and the man page says where they are" \
  zgrep -q '/usr/share/doc/sorvane3d/copyright' /usr/share/man/man6/sorvane3d.6.gz
menu_entry() {  # the menu entry runs the dialog of the program on the PATH
  local entry=/usr/share/applications/sorvane3d-settings.desktop
  [ "$(sed -n 's/^Exec=//p' "$entry")" = "sorvane3d -c" ] &&
    [ "$(command -v "$(sed -n 's/^TryExec=//p' "$entry")")" = /usr/bin/sorvane3d ]
}
check "the settings menu entry opens the dialog of the installed program" menu_entry

echo "== the installed program"
check "sorvane3d --help from the PATH" bash -c "sorvane3d --help | grep -q -- '--numlines N'"
render=(sorvane3d --render "$WORK/frames" --frames 30 --every 30 --size 320x180
  --background '#c80096')
rc=$(XDG_CONFIG_HOME="$WORK/config" exit_code_of "${render[@]}")
check "without its helper --render ends with 1 (got $rc)" [ "$rc" = 1 ]
check "... and names the package it needs" grep -q "sorvane3d-render" "$WORK/err.txt"
(cd "$WORK/package" && "${APT[@]}" install "./$(basename "$render_deb")") >>"$WORK/install.log" 2>&1
rc=$?
check "the helper's package installs (got $rc)" [ "$rc" = 0 ]
XDG_CONFIG_HOME="$WORK/config" "${render[@]}" 2>"$WORK/render.err"
check "then sorvane3d --render draws without a display" \
  share_at_least "$WORK/frames/frame-00030.png" 320x180+0+0 "$BACKGROUND_HEX" 0.9

start_xvfb || exit 1
xev -geometry 400x300+100+100 >"$WORK/xev.txt" 2>&1 &
xev_pid=$!
for i in $(seq 1 50); do
  host=$(sed -n 's/^Outer window is \(0x[0-9a-f]*\).*/\1/p' "$WORK/xev.txt")
  [ -n "$host" ] && break
  sleep 0.1
done
sleep 0.3
# MATE's locker runs the desktop file's Exec line with the window in XSCREENSAVER_WINDOW.
exec_line=$(sed -n 's/^Exec=//p' /usr/share/applications/screensavers/sorvane3d.desktop)
echo "  Exec=$exec_line"
read -r -a exec_words <<<"$exec_line"
XDG_CONFIG_HOME="$WORK/config" XSCREENSAVER_WINDOW="$host" \
  "${exec_words[@]}" --background '#c80096' 2>"$WORK/hack.err" &
pid=$!
check "the desktop file's command draws into the given window" \
  wait_for_share linux-package-installed-hack 320x220+140+140 "$BACKGROUND_HEX" 0.8
kill -TERM "$pid"
wait_exit "$pid" 5; rc=$?
check "... and ends by SIGTERM (got $rc)" [ "$rc" = 143 ]

echo "== the README's steps for xscreensaver and XSecureLock, as written there"
kill "$xev_pid" 2>/dev/null
make_test_user
mkdir -p "$TEST_HOME/.config/sorvane3d"
printf '[Sorvane3D]\nBGCR=200\nBGCG=0\nBGCB=150\n' >"$TEST_HOME/.config/sorvane3d/settings.ini"
readme_entry=$(grep -m1 -E '^ +"Sorvane 3D" +sorvane3d ' "$SORVANE_SOURCE_DIR/README.md")
readme_lock=$(grep -m1 -E '^ *XSECURELOCK_SAVER=' "$SORVANE_SOURCE_DIR/README.md")
echo "  programs: $readme_entry"
echo "  $readme_lock"
printf 'mode:\t\tone\nselected:\t0\nlock:\t\tFalse\nfade:\t\tFalse\nunfade:\t\tFalse\nprograms:\t\\\n%s\n' \
  "$readme_entry" >"$TEST_HOME/.xscreensaver"
chown -R "$TEST_UID:$TEST_UID" "$TEST_HOME"
start_xscreensaver
check "xscreensaver runs the README's entry" \
  blank_with_xscreensaver linux-package-xscreensaver 1024x768+0+0 "$BACKGROUND_HEX" 0.8
hack=$(pgrep -u "$TEST_UID" -x sorvane3d | head -n1)
[ "$FAILURES" -eq 0 ] || tail -n 15 "$WORK/daemon.log"
check "... the installed hack" \
  [ "$(readlink "/proc/$hack/exe" 2>/dev/null)" = /usr/libexec/xscreensaver/sorvane3d ]
as_test_user xscreensaver-command -exit >/dev/null 2>&1
wait_exit "$DAEMON_PID" 10
read -r -a lock_words <<<"$readme_lock"
as_test_user env "${lock_words[@]}" >"$WORK/xsecurelock.log" 2>&1 &
check "XSecureLock runs the README's saver" \
  wait_for_share linux-package-xsecurelock 1024x768+0+0 "$BACKGROUND_HEX" 0.8
for pid in $(pgrep -u "$TEST_UID" -x xsecurelock); do kill -TERM "$pid"; done
for i in $(seq 1 50); do pgrep -u "$TEST_UID" -x xsecurelock >/dev/null || break; sleep 0.1; done
for i in $(seq 1 50); do pgrep -u "$TEST_UID" -x sorvane3d >/dev/null || break; sleep 0.1; done
check "... and ends with it" bash -c "! pgrep -u $TEST_UID -x sorvane3d >/dev/null"
# Which saver outlived its locker (the daemon's, or XSecureLock's), and who started it.
left=$(pgrep -u "$TEST_UID" -x sorvane3d | tr '\n' ',')
[ -z "$left" ] || ps -o pid,ppid,etime,args -p "${left%,}" | sed 's/^/  left running: /'

echo "== apt-get remove --purge sorvane3d sorvane3d-render"
"${APT[@]}" remove --purge sorvane3d sorvane3d-render >"$WORK/remove.log" 2>&1
rc=$?
check "both are removed (got $rc)" [ "$rc" = 0 ]
check "no file of them is left" bash -c "! ls /usr/libexec/xscreensaver/sorvane3d /usr/bin/sorvane3d \
  /usr/share/xscreensaver/config/sorvane3d.xml /usr/share/doc/sorvane3d /usr/libexec/sorvane3d \
  /usr/share/applications/sorvane3d-settings.desktop 2>/dev/null"
check "dpkg no longer knows them" \
  bash -c "! dpkg-query -W sorvane3d >/dev/null 2>&1 && ! dpkg-query -W sorvane3d-render >/dev/null 2>&1"
finish
