# korvalen.exe: the application's libraries over the system's Direct3D 8,
# user32, gdi32 and winmm, with WinMain as the entry (-mwindows) and icon 101
# as a resource. Included by the top-level CMakeLists.txt on Windows.

# mingw-w64 has no libd3d8.a: the import library is made from d3d8.def.
find_program(KORVALEN_DLLTOOL NAMES ${KORVALEN_MINGW_TRIPLE}-dlltool REQUIRED)
set(d3d8_import ${CMAKE_BINARY_DIR}/libd3d8.a)
add_custom_command(OUTPUT ${d3d8_import}
  COMMAND ${KORVALEN_DLLTOOL} -d ${CMAKE_SOURCE_DIR}/platform/windows/d3d8.def -l ${d3d8_import}
  DEPENDS ${CMAKE_SOURCE_DIR}/platform/windows/d3d8.def
  VERBATIM)
add_custom_target(korvalen_d3d8_import DEPENDS ${d3d8_import})
add_library(korvalen_d3d8 STATIC IMPORTED)
set_target_properties(korvalen_d3d8 PROPERTIES IMPORTED_LOCATION ${d3d8_import})
add_dependencies(korvalen_d3d8 korvalen_d3d8_import)

add_executable(korvalen WIN32 ${CMAKE_SOURCE_DIR}/platform/windows/korvalen.rc)
target_link_libraries(korvalen PRIVATE
  korvalen_app korvalen_scene korvalen_overlay korvalen_screenshot korvalen_globals korvalen_d3dx
  korvalen_d3d8 user32 gdi32 winmm)
# WinMain lives in korvalen_app; the C runtime's reference to it comes after our libraries.
target_link_options(korvalen PRIVATE -Wl,--undefined=WinMain)
