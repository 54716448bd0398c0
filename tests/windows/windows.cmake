# Tests of the Windows build, cross-built with GoogleTest from Debian's sources
# (libgtest-dev) and run under Wine by scripts/test-windows.sh: the portable
# unit tests, the WIC decoder against the Linux decoder's golden level sums,
# platform/files.h on Windows, and the D3DX loader on the system's Direct3D 8.
set(KORVALEN_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources built with the cross compiler")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(${KORVALEN_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

set(unit ${CMAKE_SOURCE_DIR}/tests/unit)
add_executable(korvalen_windows_unit_test
  ${unit}/d3dx_filter_test.cpp ${unit}/d3dx_matrix_test.cpp ${unit}/overlay_rate_text_test.cpp
  ${unit}/screenshot_bmp_test.cpp)
target_link_libraries(korvalen_windows_unit_test PRIVATE
  korvalen_d3dx korvalen_overlay korvalen_screenshot korvalen_globals gtest_main)
add_test(NAME windows.unit COMMAND korvalen_windows_unit_test)

add_executable(korvalen_windows_d3dx_test
  ${CMAKE_SOURCE_DIR}/tests/windows/wic_decode_test.cpp ${CMAKE_SOURCE_DIR}/tests/windows/files_test.cpp
  ${unit}/d3dx_scan_bounds_test.cpp ${CMAKE_SOURCE_DIR}/tests/support/crafted_jpeg.cpp)
target_link_libraries(korvalen_windows_d3dx_test PRIVATE korvalen_d3dx gtest_main)

# Needs a display: Wine's Direct3D 8 draws through X.
add_executable(korvalen_windows_device_test ${CMAKE_SOURCE_DIR}/tests/windows/d3d8_loader_test.cpp)
target_link_libraries(korvalen_windows_device_test PRIVATE korvalen_d3dx korvalen_d3d8 user32 gtest_main)

# The frame probe (tests/windows/frame_probe.cpp), a console program with main().
add_executable(korvalen_frame_probe ${CMAKE_SOURCE_DIR}/tests/windows/frame_probe.cpp)
target_link_libraries(korvalen_frame_probe PRIVATE
  korvalen_app korvalen_scene korvalen_overlay korvalen_screenshot korvalen_globals korvalen_d3dx
  korvalen_d3d8 user32 gdi32 winmm)

# Stand-ins for d3d8.dll (tests/windows/stand_in_d3d8.cpp), each in its own
# folder so that no test program finds one beside it: one whose Direct3DCreate8
# makes nothing, one without the entry point. Undecorated export names, as the
# system's d3d8.dll has them.
foreach(variant entry no_entry)
  add_library(korvalen_stand_in_d3d8_${variant} SHARED ${CMAKE_SOURCE_DIR}/tests/windows/stand_in_d3d8.cpp)
  set_target_properties(korvalen_stand_in_d3d8_${variant} PROPERTIES PREFIX "" OUTPUT_NAME d3d8
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/stand-in-d3d8/${variant})
  target_link_options(korvalen_stand_in_d3d8_${variant} PRIVATE -Wl,--kill-at -static -static-libgcc)
endforeach()
target_compile_definitions(korvalen_stand_in_d3d8_entry PRIVATE KORVALEN_WITH_ENTRY=1)

# An installer that calls itself older, for the tests that install over it.
korvalen_add_installer(korvalen_older_installer ${CMAKE_BINARY_DIR}/test-installers/korvalen-0.9.0-setup.exe 0.9.0)
