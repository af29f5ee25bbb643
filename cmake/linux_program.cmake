# sorvane3d: the Linux adapters, the embedded resources and the portable core.
set(SORVANE_LINUX_SOURCES
  src/camera/linux/xinput_mouse.cpp
  src/host/linux/command_line.cpp
  src/host/linux/glx_pixel_format.cpp
  src/host/linux/power_report.cpp
  src/host/linux/power_source.cpp
  src/host/linux/raster_threads.cpp
  src/host/linux/system_services.cpp
  src/host/linux/x11_egl.cpp
  src/host/linux/x11_saver.cpp
  src/pictures/linux/gdk_picture_decoder.cpp
  src/rain/linux/bitmap_resources.cpp
  src/settings/linux/ini_store.cpp
  src/settings/linux/posix_files.cpp)
list(TRANSFORM SORVANE_LINUX_SOURCES PREPEND ${CMAKE_SOURCE_DIR}/)

# The bitmaps and pictures become one generated source file of byte arrays, looked up by id.
set(SORVANE_EMBEDDED ${CMAKE_BINARY_DIR}/generated/embedded_resources.cpp)
add_custom_command(OUTPUT ${SORVANE_EMBEDDED}
  COMMAND ${CMAKE_COMMAND} -DOUTPUT=${SORVANE_EMBEDDED} -DSOURCE_DIR=${CMAKE_SOURCE_DIR}
          -P ${CMAKE_SOURCE_DIR}/cmake/embed_resources.cmake
  DEPENDS ${SORVANE_BITMAPS} ${SORVANE_PICTURES} ${CMAKE_SOURCE_DIR}/cmake/embed_resources.cmake
  COMMENT "Embedding resources")

pkg_check_modules(X11LIBS REQUIRED IMPORTED_TARGET x11 xrandr xi xext egl)
pkg_check_modules(OSMESA REQUIRED IMPORTED_TARGET osmesa)
pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng)
pkg_check_modules(PIXBUF REQUIRED IMPORTED_TARGET gdk-pixbuf-2.0)
# The desktop's "less motion" setting: its settings portal over D-Bus, or GSettings.
pkg_check_modules(GIO REQUIRED IMPORTED_TARGET gio-2.0)

include(GNUInstallDirs)
if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT)
  # xscreensaver's folders are fixed under /usr, so the prefix is /usr (the presets say so too)
  # unless one is given.
  set(CMAKE_INSTALL_PREFIX /usr CACHE PATH "Install prefix" FORCE)
  include(GNUInstallDirs)
endif()
set(SORVANE_RENDER_HELPER ${CMAKE_INSTALL_FULL_LIBEXECDIR}/sorvane3d/sorvane3d-render)

add_library(sorvane_linux STATIC ${SORVANE_LINUX_SOURCES} ${SORVANE_EMBEDDED})
target_link_libraries(sorvane_linux PUBLIC sorvane_core PkgConfig::X11LIBS PkgConfig::PIXBUF PkgConfig::GIO
                      OpenGL::GLX)
target_include_directories(sorvane_linux PUBLIC ${CMAKE_SOURCE_DIR}/src)
sorvane_strict(sorvane_linux)

# The settings dialog, the only part that uses GTK: linked into the program and its tests, never
# into the core or the adapters the saver modes use.
pkg_check_modules(GTK3 REQUIRED IMPORTED_TARGET gtk+-3.0)
add_library(sorvane_gtk_dialog STATIC ${CMAKE_SOURCE_DIR}/src/settings/linux/gtk_config_dialog.cpp
  ${CMAKE_SOURCE_DIR}/src/settings/linux/gtk_dialog_probe.cpp)
target_link_libraries(sorvane_gtk_dialog PUBLIC sorvane_linux PkgConfig::GTK3)
sorvane_strict(sorvane_gtk_dialog)

# Offscreen frames through Mesa's OSMesa, which brings LLVM along: only the render helper, the
# render tests and the benchmark link it, so the saver starts without them and its OpenGL calls
# go through the system's libOpenGL, whatever the driver.
add_library(sorvane_offscreen STATIC
  ${CMAKE_SOURCE_DIR}/src/host/linux/offscreen_surface.cpp
  ${CMAKE_SOURCE_DIR}/src/host/linux/render_command.cpp)
target_link_libraries(sorvane_offscreen PUBLIC PkgConfig::OSMESA sorvane_linux PkgConfig::PNG)
sorvane_strict(sorvane_offscreen)

# The Wayland host: its surfaces through GTK and gtk-layer-shell, drawn through EGL. GTK is
# initialised only when that host runs.
pkg_check_modules(WAYLAND REQUIRED IMPORTED_TARGET wayland-client wayland-egl egl gtk-layer-shell-0
                  gtk+-wayland-3.0)
add_library(sorvane_wayland STATIC ${CMAKE_SOURCE_DIR}/src/host/linux/wayland_saver.cpp)
target_link_libraries(sorvane_wayland PUBLIC sorvane_linux PkgConfig::WAYLAND)
sorvane_strict(sorvane_wayland)

add_executable(sorvane3d ${CMAKE_SOURCE_DIR}/src/host/linux/main.cpp)
target_link_libraries(sorvane3d PRIVATE sorvane_linux sorvane_gtk_dialog sorvane_wayland)
target_compile_definitions(sorvane3d PRIVATE SORVANE_RENDER_HELPER="${SORVANE_RENDER_HELPER}")
add_executable(sorvane3d-render ${CMAKE_SOURCE_DIR}/src/host/linux/render_main.cpp)
target_link_libraries(sorvane3d-render PRIVATE sorvane_offscreen)
# `sorvane3d --render` runs the helper beside it first, so a build of the saver alone (scripts/run)
# must bring the helper too.
add_dependencies(sorvane3d sorvane3d-render)
# Debian's hardening: a read-only global offset table, and checked libc calls where optimised.
foreach(program sorvane3d sorvane3d-render)
  target_link_options(${program} PRIVATE -Wl,-z,relro,-z,now)
  set_target_properties(${program} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
  sorvane_strict(${program})
endforeach()
include(${CMAKE_SOURCE_DIR}/cmake/linux_install.cmake)
