# Tests of the Direct3D 8 core and its desktop platform: the translator in
# both GL dialects (desktop OpenGL, and WebGL 2's OpenGL ES 3 headers, built
# natively), the arithmetic and the desktop's path choice without a context,
# the real device on SDL's offscreen driver (EGL, no X server) on each
# pipeline, and the front-buffer copy over a private Xvfb's desktop (of 24 and
# of 16 bits). The tests turn GL error checks on themselves (g_glCheck). A
# test's ENVIRONMENT keeps only its first variable once gtest_discover_tests
# has passed it on, hence one each.
set(d3d8_translator ${CMAKE_SOURCE_DIR}/platform/d3d8/translate.cpp)
add_executable(d3d8_translate_test unit/d3d8_translate_test.cpp ${d3d8_translator})
target_link_libraries(d3d8_translate_test PRIVATE korvalen_platform_trace GTest::gtest_main)
gtest_discover_tests(d3d8_translate_test TEST_PREFIX d3d8.gl. PROPERTIES ENVIRONMENT "KORVALEN_TRACE=1")
add_executable(d3d8_translate_gles_test unit/d3d8_translate_test.cpp ${d3d8_translator})
target_compile_definitions(d3d8_translate_gles_test PRIVATE KORVALEN_GLES=1)
target_link_libraries(d3d8_translate_gles_test PRIVATE korvalen_platform_trace GTest::gtest_main)
gtest_discover_tests(d3d8_translate_gles_test TEST_PREFIX d3d8.gles. PROPERTIES ENVIRONMENT "KORVALEN_TRACE=1")

add_executable(d3d8_unit_test unit/d3d8_math_test.cpp unit/d3d8_present_path_test.cpp)
target_link_libraries(d3d8_unit_test PRIVATE korvalen_platform_d3d8 GTest::gtest_main)
gtest_discover_tests(d3d8_unit_test TEST_PREFIX d3d8.)

add_executable(gl_device_test
  device/gl_render_test.cpp device/gl_present_test.cpp device/gl_resource_test.cpp)
target_link_libraries(gl_device_test PRIVATE
  korvalen_platform_d3d8 korvalen_platform_sdl PkgConfig::SDL2 GTest::gtest_main)
gtest_discover_tests(gl_device_test TEST_PREFIX gl. PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=offscreen")

# SDL on X11 keeps a D-Bus connection LeakSanitizer reports (tests/lsan.supp).
find_package(X11 REQUIRED)
add_executable(gl_desktop_test device/gl_desktop_test.cpp)
target_link_libraries(gl_desktop_test PRIVATE
  korvalen_platform_d3d8 korvalen_platform_sdl X11::X11 GTest::gtest_main)
gtest_discover_tests(gl_desktop_test TEST_PREFIX gl.
  PROPERTIES TIMEOUT 60 ENVIRONMENT "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp")
# The same on an Xvfb of depth 16, where R5G6B5 has an exact window visual.
add_executable(gl_desktop16_test device/gl_desktop16_test.cpp)
target_link_libraries(gl_desktop16_test PRIVATE
  korvalen_platform_d3d8 korvalen_platform_sdl X11::X11 GTest::gtest_main)
gtest_discover_tests(gl_desktop16_test TEST_PREFIX gl.
  PROPERTIES TIMEOUT 60 ENVIRONMENT "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp")
