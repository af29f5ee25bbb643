# Sorvane3D.scr: the Windows adapters, the resources and the portable core.
set(SORVANE_WIN32_SOURCES
  src/host/win32/gl_surface.cpp
  src/host/win32/saver_window.cpp
  src/host/win32/screen_saver_framework.cpp
  src/host/win32/system_services.cpp
  src/rain/win32/bitmap_resources.cpp
  src/settings/win32/registry_store.cpp)
list(TRANSFORM SORVANE_WIN32_SOURCES PREPEND ${CMAKE_SOURCE_DIR}/)

# The compiled resources (strings, icon, bitmaps, pictures, manifest). Every program linked with the
# adapters gets them, so the Windows tests load the same bitmaps as the saver.
set(SORVANE_RC ${CMAKE_SOURCE_DIR}/resources/sorvane3d.rc)
add_library(sorvane_resources OBJECT ${SORVANE_RC})
file(GLOB SORVANE_ICONS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/icons/*.ico)
set_source_files_properties(${SORVANE_RC} PROPERTIES
  OBJECT_DEPENDS "${SORVANE_BITMAPS};${SORVANE_PICTURES};${SORVANE_ICONS};${CMAKE_SOURCE_DIR}/resources/sorvane3d.manifest")
target_include_directories(sorvane_resources PRIVATE ${CMAKE_SOURCE_DIR}/resources)

# Everything but the entry point, so the Windows tests can link the real adapters.
add_library(sorvane_win32 STATIC ${SORVANE_WIN32_SOURCES})
target_link_libraries(sorvane_win32 PUBLIC sorvane_core gdi32 user32 advapi32 winmm)
target_sources(sorvane_win32 INTERFACE $<TARGET_OBJECTS:sorvane_resources>)
target_compile_definitions(sorvane_win32 PUBLIC WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00 WINVER=0x0A00)
sorvane_strict(sorvane_win32)

add_executable(sorvane3d_scr WIN32 ${CMAKE_SOURCE_DIR}/src/host/win32/winmain.cpp)
target_link_libraries(sorvane3d_scr PRIVATE sorvane_win32)
set_target_properties(sorvane3d_scr PROPERTIES OUTPUT_NAME Sorvane3D SUFFIX .scr
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
sorvane_strict(sorvane3d_scr)
sorvane_static_runtime(sorvane3d_scr)
