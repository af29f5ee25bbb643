# Where the Linux program goes, as xscreensaver, XSecureLock and MATE look for it, and the two
# .deb files made from the same rules by "cpack -G DEB" in the build folder (or: cmake --build
# --preset linux --target package): sorvane3d, the saver, and sorvane3d-render, the helper of
# --render with Mesa's offscreen library, which the saver alone does not need.
#
#   <libexec>/xscreensaver/sorvane3d                 the program (xscreensaver's hack folder)
#   <bin>/sorvane3d                                  a link to it, for -c, -window and --render
#   <data>/xscreensaver/config/sorvane3d.xml         the hack's page in xscreensaver-settings
#   <data>/applications/screensavers/sorvane3d.desktop   the saver for MATE's screen saver
#   <data>/applications/sorvane3d-settings.desktop   the settings dialog in the desktop's menus
#   <man>/man6/sorvane3d.6.gz, <data>/icons/hicolor/*/apps/sorvane3d.png, <doc>/...
#   <libexec>/sorvane3d/sorvane3d-render              --render's helper (package sorvane3d-render)

set(SORVANE_HACK_DIR ${CMAKE_INSTALL_LIBEXECDIR}/xscreensaver)
set(SORVANE_HACK_PATH ${CMAKE_INSTALL_FULL_LIBEXECDIR}/xscreensaver/sorvane3d)
set(SORVANE_PACKAGING ${CMAKE_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${SORVANE_PACKAGING})

set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME saver)
install(TARGETS sorvane3d RUNTIME DESTINATION ${SORVANE_HACK_DIR})
get_filename_component(SORVANE_RENDER_HELPER_DIR ${SORVANE_RENDER_HELPER} DIRECTORY)
install(TARGETS sorvane3d-render RUNTIME DESTINATION ${SORVANE_RENDER_HELPER_DIR}
        COMPONENT render)

# The link in bin names the program relatively, so it holds under any staging folder.
file(RELATIVE_PATH SORVANE_LINK_TARGET ${CMAKE_INSTALL_FULL_BINDIR} ${SORVANE_HACK_PATH})
file(CREATE_LINK ${SORVANE_LINK_TARGET} ${SORVANE_PACKAGING}/sorvane3d SYMBOLIC)
install(FILES ${SORVANE_PACKAGING}/sorvane3d DESTINATION ${CMAKE_INSTALL_BINDIR})

install(FILES ${CMAKE_SOURCE_DIR}/packaging/sorvane3d.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/xscreensaver/config)

configure_file(${CMAKE_SOURCE_DIR}/packaging/sorvane3d.desktop.in
               ${SORVANE_PACKAGING}/sorvane3d.desktop @ONLY)
install(FILES ${SORVANE_PACKAGING}/sorvane3d.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications/screensavers)
# The dialog from the menus, for desktops whose own tools do not open it (MATE, XSecureLock).
install(FILES ${CMAKE_SOURCE_DIR}/packaging/sorvane3d-settings.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

foreach(size 16 32 48 256)
  install(FILES ${CMAKE_SOURCE_DIR}/resources/icons/sorvane3d-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME sorvane3d.png)
endforeach()

# Compressed without names or times, so the same sources give the same package.
find_program(GZIP gzip REQUIRED)
function(sorvane_gzip source output)
  add_custom_command(OUTPUT ${output}
    COMMAND ${GZIP} -9nc ${source} > ${output}
    DEPENDS ${source} VERBATIM)
endfunction()
sorvane_gzip(${CMAKE_SOURCE_DIR}/packaging/sorvane3d.6 ${SORVANE_PACKAGING}/sorvane3d.6.gz)
sorvane_gzip(${CMAKE_SOURCE_DIR}/packaging/changelog ${SORVANE_PACKAGING}/changelog.gz)
add_custom_target(sorvane_packaging ALL
  DEPENDS ${SORVANE_PACKAGING}/sorvane3d.6.gz ${SORVANE_PACKAGING}/changelog.gz)
install(FILES ${SORVANE_PACKAGING}/sorvane3d.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${SORVANE_PACKAGING}/changelog.gz ${CMAKE_SOURCE_DIR}/packaging/copyright
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/sorvane3d)
install(FILES ${SORVANE_PACKAGING}/changelog.gz ${CMAKE_SOURCE_DIR}/packaging/copyright
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/sorvane3d-render COMPONENT render)

# ---------------------------------------------------------------- the .deb
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME sorvane3d)
set(CPACK_PACKAGE_VENDOR Quillfen)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL saver render)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_SAVER_PACKAGE_NAME sorvane3d)
set(CPACK_DEBIAN_RENDER_PACKAGE_NAME sorvane3d-render)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The Sorvane 3D developers <sorvane3d@quillfen.invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the program links, found by dpkg-shlibdeps from the binary itself.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_SAVER_PACKAGE_SUGGESTS
    "sorvane3d-render, xscreensaver | xsecurelock | mate-screensaver")
set(CPACK_DEBIAN_RENDER_PACKAGE_DEPENDS "sorvane3d (= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Each description's first line is its package's summary. CPACK_PACKAGE_DESCRIPTION_SUMMARY stays
# unset (and project() has no DESCRIPTION): CPackDeb puts that one line before the description of
# every package, the helper's too, unless it is CPack's own default. The package test checks
# both summaries.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Sorvane Ellivar 3D, a three-dimensional glyph-rain screen saver
Columns of glowing glyphs fall through space while the camera drifts around
them; leading glyphs shine in a highlight colour, far strands fade. A clock and
a countdown banner can be shown over the rain, and a flat mode turns it into a
wall of columns.
.
It is a hack for xscreensaver (with its page in xscreensaver-settings), a saver
for XSecureLock and MATE's screen saver, and, with sorvane3d-render, renders
frames to PNG files with no X server.")
set(CPACK_DEBIAN_RENDER_DESCRIPTION
    "offline frame renderer for the Sorvane 3D screen saver
The helper behind sorvane3d --render DIR: it draws the saver's frames
offscreen through Mesa to PNG files, with no X server and with scripted time,
so the same options always give the same pictures.")
include(CPack)
