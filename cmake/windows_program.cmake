# Sorvane3D.scr: the Windows adapters, the resources and the portable core.
set(SORVANE_WIN32_SOURCES
  src/camera/win32/direct_input_mouse.cpp
  src/host/win32/frame_pump.cpp
  src/host/win32/gl_surface.cpp
  src/host/win32/power_notices.cpp
  src/host/win32/saver_window.cpp
  src/host/win32/screen_saver_framework.cpp
  src/host/win32/system_services.cpp
  src/host/win32/timer_resolution.cpp
  src/host/win32/wine_gl_copy.cpp
  src/pictures/win32/ole_picture_decoder.cpp
  src/rain/win32/bitmap_resources.cpp
  src/settings/win32/configure_dialog.cpp
  src/settings/win32/registry_store.cpp)
list(TRANSFORM SORVANE_WIN32_SOURCES PREPEND ${CMAKE_SOURCE_DIR}/)

# The compiled resources (strings, icon, bitmaps, pictures, manifest). Every program linked with the
# adapters gets them, so the Windows tests load the same bitmaps as the saver. The version block
# and the manifest carry the project version.
set(SORVANE_GENERATED ${CMAKE_BINARY_DIR}/generated)
set(SORVANE_VERSION_QUAD ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0)
configure_file(${CMAKE_SOURCE_DIR}/resources/sorvane_version.h.in ${SORVANE_GENERATED}/sorvane_version.h @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/resources/sorvane3d.manifest.in ${SORVANE_GENERATED}/sorvane3d.manifest @ONLY)
set(SORVANE_RC ${CMAKE_SOURCE_DIR}/resources/sorvane3d.rc)
add_library(sorvane_resources OBJECT ${SORVANE_RC})
file(GLOB SORVANE_ICONS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/icons/*.ico)
set_source_files_properties(${SORVANE_RC} PROPERTIES
  OBJECT_DEPENDS "${SORVANE_BITMAPS};${SORVANE_PICTURES};${SORVANE_ICONS};${SORVANE_GENERATED}/sorvane_version.h;${SORVANE_GENERATED}/sorvane3d.manifest;${CMAKE_SOURCE_DIR}/src/common/resource_ids.h")
target_include_directories(sorvane_resources PRIVATE ${CMAKE_SOURCE_DIR}/resources ${CMAKE_SOURCE_DIR}/src ${SORVANE_GENERATED})

# Everything but the entry point, so the Windows tests can link the real adapters.
add_library(sorvane_win32 STATIC ${SORVANE_WIN32_SOURCES})
# winmm: the tick fallback and the 1 ms timer resolution while the saver draws; comdlg32, shell32
# and ole32: the settings dialog's colour chooser, folder browser and COM; dinput and dxguid: the
# mouse; uuid: the power settings' GUIDs.
target_link_libraries(sorvane_win32 PUBLIC sorvane_core gdi32 user32 advapi32 winmm comdlg32 shell32 ole32 dinput dxguid uuid)
target_sources(sorvane_win32 INTERFACE $<TARGET_OBJECTS:sorvane_resources>)
target_compile_definitions(sorvane_win32 PUBLIC WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00 WINVER=0x0A00)
sorvane_strict(sorvane_win32)

add_executable(sorvane3d_scr WIN32 ${CMAKE_SOURCE_DIR}/src/host/win32/winmain.cpp)
target_link_libraries(sorvane3d_scr PRIVATE sorvane_win32)
set_target_properties(sorvane3d_scr PROPERTIES OUTPUT_NAME Sorvane3D SUFFIX .scr
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
sorvane_strict(sorvane3d_scr)
sorvane_static_runtime(sorvane3d_scr)

# The installer, Sorvane3D-<version>-setup.exe, made by Debian's makensis from
# packaging/windows/sorvane3d.nsi (`cmake --build --preset windows --target installer`). It is
# part of the default build whenever makensis is at hand, so the Wine installer test has one.
set(SORVANE_INSTALLER ${CMAKE_BINARY_DIR}/Sorvane3D-${PROJECT_VERSION}-setup.exe)
find_program(SORVANE_MAKENSIS makensis)
if(SORVANE_MAKENSIS)
  set(SORVANE_NSI ${CMAKE_SOURCE_DIR}/packaging/windows/sorvane3d.nsi)
  add_custom_command(OUTPUT ${SORVANE_INSTALLER}
    COMMAND ${SORVANE_MAKENSIS} -V2 -WX -DVERSION=${PROJECT_VERSION}
      -DSCR=$<TARGET_FILE:sorvane3d_scr> -DSOURCE_DIR=${CMAKE_SOURCE_DIR}
      -DOUTFILE=${SORVANE_INSTALLER} ${SORVANE_NSI}
    DEPENDS sorvane3d_scr ${SORVANE_NSI} ${CMAKE_SOURCE_DIR}/packaging/windows/readme.htm
      ${CMAKE_SOURCE_DIR}/packaging/windows/license.txt ${SORVANE_ICONS}
    COMMENT "Building the installer Sorvane3D-${PROJECT_VERSION}-setup.exe"
    VERBATIM)
  add_custom_target(installer ALL DEPENDS ${SORVANE_INSTALLER})
else()
  message(WARNING "makensis not found: no installer is built (scripts/install-deps installs nsis)")
endif()
