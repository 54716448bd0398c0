# The Linux side of the browser tests (scripts/test-web.sh): the reference
# frame the page's frame is compared with. Not a CTest test of its own.
add_executable(web_reference_frame ${CMAKE_CURRENT_LIST_DIR}/web/reference_frame.cpp)
target_link_libraries(web_reference_frame PRIVATE
  korvalen_app korvalen_scene korvalen_overlay korvalen_screenshot korvalen_globals
  korvalen_d3dx korvalen_platform_d3d8 korvalen_platform_sdl)

# The browser platform's pure pieces, built natively (the WebGL dialect of the
# Direct3D 8 core is d3d8_translate_gles_test, tests/gl.cmake).
add_executable(web_unit_test ${CMAKE_CURRENT_LIST_DIR}/unit/web_translate_test.cpp
  ${CMAKE_SOURCE_DIR}/platform/win32/web/keymap.cpp ${CMAKE_SOURCE_DIR}/platform/win32/web/translate.cpp)
target_link_libraries(web_unit_test PRIVATE korvalen_platform_trace GTest::gtest_main)
gtest_discover_tests(web_unit_test TEST_PREFIX web.)
