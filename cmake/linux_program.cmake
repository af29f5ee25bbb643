# sorvane3d: the Linux adapters, the embedded resources and the portable core.
set(SORVANE_LINUX_SOURCES
  src/host/linux/command_line.cpp
  src/host/linux/glx_pixel_format.cpp
  src/host/linux/offscreen_surface.cpp
  src/host/linux/render_command.cpp
  src/host/linux/system_services.cpp
  src/host/linux/x11_saver.cpp
  src/pictures/linux/gdk_picture_decoder.cpp
  src/rain/linux/bitmap_resources.cpp
  src/settings/linux/ini_store.cpp)
list(TRANSFORM SORVANE_LINUX_SOURCES PREPEND ${CMAKE_SOURCE_DIR}/)

# The bitmaps and pictures become one generated source file of byte arrays, looked up by id.
set(SORVANE_EMBEDDED ${CMAKE_BINARY_DIR}/generated/embedded_resources.cpp)
add_custom_command(OUTPUT ${SORVANE_EMBEDDED}
  COMMAND ${CMAKE_COMMAND} -DOUTPUT=${SORVANE_EMBEDDED} -DSOURCE_DIR=${CMAKE_SOURCE_DIR}
          -P ${CMAKE_SOURCE_DIR}/cmake/embed_resources.cmake
  DEPENDS ${SORVANE_BITMAPS} ${SORVANE_PICTURES} ${CMAKE_SOURCE_DIR}/cmake/embed_resources.cmake
  COMMENT "Embedding resources")

pkg_check_modules(X11LIBS REQUIRED IMPORTED_TARGET x11 xrandr xi)
pkg_check_modules(OSMESA REQUIRED IMPORTED_TARGET osmesa)
pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng)
pkg_check_modules(PIXBUF REQUIRED IMPORTED_TARGET gdk-pixbuf-2.0)

add_library(sorvane_linux STATIC ${SORVANE_LINUX_SOURCES} ${SORVANE_EMBEDDED})
target_link_libraries(sorvane_linux PUBLIC sorvane_core PkgConfig::X11LIBS PkgConfig::OSMESA PkgConfig::PNG PkgConfig::PIXBUF OpenGL::GLX)
target_include_directories(sorvane_linux PUBLIC ${CMAKE_SOURCE_DIR}/src)
sorvane_strict(sorvane_linux)

# The settings dialog, the only part that uses GTK: linked into the program and its tests, never
# into the core or the adapters the saver modes use.
pkg_check_modules(GTK3 REQUIRED IMPORTED_TARGET gtk+-3.0)
add_library(sorvane_gtk_dialog STATIC ${CMAKE_SOURCE_DIR}/src/settings/linux/gtk_config_dialog.cpp)
target_link_libraries(sorvane_gtk_dialog PUBLIC sorvane_linux PkgConfig::GTK3)
sorvane_strict(sorvane_gtk_dialog)

add_executable(sorvane3d ${CMAKE_SOURCE_DIR}/src/host/linux/main.cpp)
target_link_libraries(sorvane3d PRIVATE sorvane_linux sorvane_gtk_dialog)
set_target_properties(sorvane3d PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
sorvane_strict(sorvane3d)
