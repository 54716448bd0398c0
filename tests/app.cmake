# Tests of the application shell: the settings reader (unit), and the window
# procedure, main loop and display lifecycle against the fake Win32, the
# recording Direct3D and a fake Scene (contract).
add_executable(app_unit_test unit/app_config_test.cpp)
target_compile_definitions(app_unit_test PRIVATE KORVALEN_DATA_DIR="${CMAKE_SOURCE_DIR}/data")
target_link_libraries(app_unit_test PRIVATE korvalen_app korvalen_globals korvalen_test_support GTest::gtest_main)
gtest_discover_tests(app_unit_test TEST_PREFIX app.)

add_executable(app_contract_test contract/app_display_test.cpp contract/app_winmain_test.cpp fakes/fake_scene.cpp)
target_link_libraries(app_contract_test PRIVATE
  korvalen_app korvalen_globals korvalen_fake_win32 korvalen_recording_device korvalen_test_support
  GTest::gtest_main)
gtest_discover_tests(app_contract_test TEST_PREFIX app.)
