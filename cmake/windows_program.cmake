# Sorvane3D.scr: the Windows adapters, the resources and the portable core.
file(GLOB SORVANE_WIN32_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/*/win32/*.cpp)
list(FILTER SORVANE_WIN32_SOURCES EXCLUDE REGEX "/winmain\\.cpp$")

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
target_link_libraries(sorvane_win32 PUBLIC sorvane_core gdi32 user32 advapi32 ole32 oleaut32 uuid dinput8 dxguid winmm comctl32 comdlg32 shell32)
target_sources(sorvane_win32 INTERFACE $<TARGET_OBJECTS:sorvane_resources>)
target_compile_definitions(sorvane_win32 PUBLIC WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00 WINVER=0x0A00)
sorvane_strict(sorvane_win32)

add_executable(sorvane3d_scr WIN32 ${CMAKE_SOURCE_DIR}/src/host/win32/winmain.cpp)
target_link_libraries(sorvane3d_scr PRIVATE sorvane_win32)
set_target_properties(sorvane3d_scr PROPERTIES OUTPUT_NAME Sorvane3D SUFFIX .scr
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
sorvane_strict(sorvane3d_scr)
