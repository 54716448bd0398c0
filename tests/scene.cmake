# Tests of the scene (timer and meter, camera, construction, frame renderer)
# and of the screenshot writer: pure logic in unit/, against the fakes in contract/.
file(GLOB scene_unit_sources CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_SOURCE_DIR}/unit/scene_*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/unit/screenshot_*.cpp)
file(GLOB scene_contract_sources CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_SOURCE_DIR}/contract/scene_*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/contract/screenshot_*.cpp)

# The unit tests need the fake clock only.
if(scene_unit_sources AND TARGET korvalen_fake_win32)
  add_executable(scene_unit_test ${scene_unit_sources})
  target_link_libraries(scene_unit_test PRIVATE
    korvalen_scene korvalen_screenshot korvalen_globals korvalen_fake_win32 GTest::gtest_main)
  gtest_discover_tests(scene_unit_test TEST_PREFIX scene.)
endif()

# The contract tests build whole Scenes on the recording device with the real
# texture loader reading small data files in a temporary working directory.
if(scene_contract_sources AND TARGET korvalen_fake_win32 AND TARGET korvalen_recording_device)
  add_executable(scene_contract_test ${scene_contract_sources})
  target_link_libraries(scene_contract_test PRIVATE
    korvalen_scene korvalen_overlay korvalen_screenshot korvalen_d3dx korvalen_globals
    korvalen_fake_win32 korvalen_recording_device korvalen_test_support GTest::gtest_main)
  gtest_discover_tests(scene_contract_test TEST_PREFIX scene.)
endif()
