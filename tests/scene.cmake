# Tests of the scene (timer and meter, camera, construction, frame renderer)
# and of the screenshot writer: pure logic in unit/, against the fakes in contract/.
# The unit tests need the fake clock only.
add_executable(scene_unit_test unit/scene_frame_timer_test.cpp unit/screenshot_bmp_test.cpp)
target_link_libraries(scene_unit_test PRIVATE
  korvalen_scene korvalen_screenshot korvalen_globals korvalen_fake_win32 GTest::gtest_main)
gtest_discover_tests(scene_unit_test TEST_PREFIX scene.)

# The contract tests build whole Scenes on the recording device with the real
# texture loader reading small data files in a temporary working directory.
add_executable(scene_contract_test
  contract/scene_camera_test.cpp contract/scene_construction_test.cpp contract/scene_meter_test.cpp
  contract/scene_render_test.cpp contract/screenshot_save_test.cpp contract/scene_fixture.cpp)
target_link_libraries(scene_contract_test PRIVATE
  korvalen_scene korvalen_overlay korvalen_screenshot korvalen_d3dx korvalen_globals
  korvalen_fake_win32 korvalen_recording_device korvalen_test_support GTest::gtest_main)
gtest_discover_tests(scene_contract_test TEST_PREFIX scene.)
