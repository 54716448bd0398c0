# Tests of the Direct3D 8 backend over OpenGL: the translation tables without
# a context, and the real device on SDL's offscreen driver (EGL, no X server)
# with OpenGL error checks on.
add_executable(gl_translate_test device/gl_translate_test.cpp)
target_link_libraries(gl_translate_test PRIVATE korvalen_platform_gl GTest::gtest_main)
gtest_discover_tests(gl_translate_test TEST_PREFIX gl.)

add_executable(gl_device_test
  device/gl_render_test.cpp device/gl_present_test.cpp device/gl_resource_test.cpp)
target_link_libraries(gl_device_test PRIVATE
  korvalen_platform_gl korvalen_platform_sdl PkgConfig::SDL2 GTest::gtest_main)
gtest_discover_tests(gl_device_test TEST_PREFIX gl.
  PROPERTIES ENVIRONMENT
  "SDL_VIDEODRIVER=offscreen;DISPLAY=;WAYLAND_DISPLAY=;KORVALEN_GL_CHECK=1;LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp")
