# Tests of the Direct3D 8 backend over OpenGL: the translation tables without
# a context, the real device on SDL's offscreen driver (EGL, no X server), and
# the front-buffer copy over a private Xvfb's desktop (of 24 and of 16 bits).
# The tests turn OpenGL error checks on themselves (g_glCheck). A test's
# ENVIRONMENT keeps only its first variable once gtest_discover_tests has
# passed it on, hence one each.
add_executable(gl_translate_test device/gl_translate_test.cpp)
target_link_libraries(gl_translate_test PRIVATE korvalen_platform_gl GTest::gtest_main)
gtest_discover_tests(gl_translate_test TEST_PREFIX gl.)

add_executable(gl_device_test
  device/gl_render_test.cpp device/gl_present_test.cpp device/gl_resource_test.cpp)
target_link_libraries(gl_device_test PRIVATE
  korvalen_platform_gl korvalen_platform_sdl PkgConfig::SDL2 GTest::gtest_main)
gtest_discover_tests(gl_device_test TEST_PREFIX gl. PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=offscreen")

# SDL on X11 keeps a D-Bus connection LeakSanitizer reports (tests/lsan.supp).
find_package(X11 REQUIRED)
add_executable(gl_desktop_test device/gl_desktop_test.cpp)
target_link_libraries(gl_desktop_test PRIVATE
  korvalen_platform_gl korvalen_platform_sdl X11::X11 GTest::gtest_main)
gtest_discover_tests(gl_desktop_test TEST_PREFIX gl.
  PROPERTIES TIMEOUT 60 ENVIRONMENT "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp")
# The same on an Xvfb of depth 16, where R5G6B5 has an exact window visual.
add_executable(gl_desktop16_test device/gl_desktop16_test.cpp)
target_link_libraries(gl_desktop16_test PRIVATE
  korvalen_platform_gl korvalen_platform_sdl X11::X11 GTest::gtest_main)
gtest_discover_tests(gl_desktop16_test TEST_PREFIX gl.
  PROPERTIES TIMEOUT 60 ENVIRONMENT "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp")
