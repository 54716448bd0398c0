# Tests of the overlay: texture holder, bitmap font and overlay texts.

add_executable(overlay_unit_test unit/overlay_rate_text_test.cpp)
target_link_libraries(overlay_unit_test PRIVATE korvalen_overlay GTest::gtest_main)
gtest_discover_tests(overlay_unit_test TEST_PREFIX overlay.)

# The font and holder on the recording device, with the real texture loader
# reading small atlases the tests write to a temporary directory.
add_executable(overlay_contract_test
  contract/overlay_texture_holder_test.cpp contract/overlay_bitmap_font_test.cpp contract/overlay_help_test.cpp)
target_link_libraries(overlay_contract_test PRIVATE
  korvalen_overlay korvalen_d3dx korvalen_globals korvalen_recording_device korvalen_test_support GTest::gtest_main)
gtest_discover_tests(overlay_contract_test TEST_PREFIX overlay.)

# The font on the real OpenGL device, offscreen, with the shipped atlas.
add_executable(overlay_device_test device/overlay_text_device_test.cpp)
target_compile_definitions(overlay_device_test PRIVATE OVERLAY_FONT_PATH="${CMAKE_SOURCE_DIR}/data/font.bmp")
target_link_libraries(overlay_device_test PRIVATE
  korvalen_overlay korvalen_d3dx korvalen_globals korvalen_platform_d3d8 korvalen_platform_sdl
  korvalen_test_support PkgConfig::SDL2 GTest::gtest_main)
gtest_discover_tests(overlay_device_test TEST_PREFIX overlay.
  PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=offscreen")  # one variable: the discovered tests keep only the first
