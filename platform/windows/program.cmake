# korvalen.exe (korvalen64.exe in the 64-bit build): the application's
# libraries over the system's user32, gdi32 and winmm, Direct3D 8 looked up at
# run time (d3d8_loader.cpp), WinMain as the entry (-mwindows), and the
# resources: icon 101, the manifest and the version. Included by the
# top-level CMakeLists.txt on Windows.

# No import of d3d8.dll: the program starts, and says so, where there is none.
add_library(korvalen_d3d8 STATIC ${CMAKE_SOURCE_DIR}/platform/windows/d3d8_loader.cpp)

if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(KORVALEN_EXE_NAME korvalen64)
else()
  set(KORVALEN_EXE_NAME korvalen)
endif()
# The version resource's numbers and names, from project() as on Linux.
set(KORVALEN_VERSION_PATCH 0)
if(NOT PROJECT_VERSION_PATCH STREQUAL "")
  set(KORVALEN_VERSION_PATCH ${PROJECT_VERSION_PATCH})
endif()
configure_file(${CMAKE_SOURCE_DIR}/platform/windows/version.h.in ${CMAKE_BINARY_DIR}/platform/windows/version.h @ONLY)

add_executable(korvalen WIN32 ${CMAKE_SOURCE_DIR}/platform/windows/korvalen.rc)
set_target_properties(korvalen PROPERTIES OUTPUT_NAME ${KORVALEN_EXE_NAME})
target_include_directories(korvalen PRIVATE ${CMAKE_BINARY_DIR}/platform/windows)
set_property(SOURCE ${CMAKE_SOURCE_DIR}/platform/windows/korvalen.rc APPEND PROPERTY OBJECT_DEPENDS
  ${CMAKE_SOURCE_DIR}/platform/windows/korvalen.manifest ${CMAKE_SOURCE_DIR}/platform/windows/icon101.ico
  ${CMAKE_BINARY_DIR}/platform/windows/version.h)
target_link_libraries(korvalen PRIVATE
  korvalen_app korvalen_scene korvalen_overlay korvalen_screenshot korvalen_globals korvalen_d3dx
  korvalen_d3d8 user32 gdi32 winmm)
# WinMain lives in korvalen_app; the C runtime's reference to it comes after our
# libraries. On i686 the symbol is the stdcall-decorated _WinMain@16.
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  target_link_options(korvalen PRIVATE -Wl,--undefined=WinMain)
else()
  target_link_options(korvalen PRIVATE -Wl,--undefined=_WinMain@16)
endif()

# An installer of korvalen.exe and data/ (platform/windows/installer.nsi) made
# as output under target, calling itself version (major.minor.patch).
function(korvalen_add_installer target output version)
  string(REGEX MATCH "^([0-9]+)\\.([0-9]+)\\.([0-9]+)$" numbers ${version})
  if(NOT numbers)
    message(FATAL_ERROR "installer version ${version} is not major.minor.patch")
  endif()
  set(data textura.JPG font.bmp FONT-LICENSE)
  list(TRANSFORM data PREPEND ${CMAKE_SOURCE_DIR}/data/)
  get_filename_component(folder ${output} DIRECTORY)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND ${KORVALEN_MAKENSIS} -V2 -WX -DVERSION=${version} -DVERSION_NUMBERS=${version}.0
      -DPROGRAM=$<TARGET_FILE:korvalen> -DDATA=${CMAKE_SOURCE_DIR}/data
      -DICON=${CMAKE_SOURCE_DIR}/platform/windows/icon101.ico -DOUTFILE=${output}
      ${CMAKE_SOURCE_DIR}/platform/windows/installer.nsi
    DEPENDS korvalen ${CMAKE_SOURCE_DIR}/platform/windows/installer.nsi ${data}
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${output})
endfunction()

# The installer, build-windows/korvalen-<version>-setup.exe, with the 32-bit program only.
if(KORVALEN_EXE_NAME STREQUAL korvalen)
  find_program(KORVALEN_MAKENSIS makensis REQUIRED)
  korvalen_add_installer(korvalen_installer ${CMAKE_BINARY_DIR}/korvalen-${PROJECT_VERSION}-setup.exe
    ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${KORVALEN_VERSION_PATCH})
endif()
