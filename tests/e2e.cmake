# End-to-end tests: the real korvalen binary on a private Xvfb display with
# openbox, driven with xdotool and checked from outside. Each test starts its
# own X server, so the cases may run side by side.
add_executable(korvalen_e2e
  e2e/camera_test.cpp e2e/controls_test.cpp e2e/display_test.cpp e2e/hostile_test.cpp e2e/lifecycle_test.cpp e2e/screenshot_test.cpp
  e2e/startup_test.cpp e2e/taps_test.cpp
  e2e/bmp_image.cpp e2e/korvalen_fixture.cpp e2e/process.cpp e2e/x_server.cpp)
target_compile_definitions(korvalen_e2e PRIVATE
  KORVALEN_BINARY="$<TARGET_FILE:korvalen>"
  KORVALEN_DATA_DIR="${CMAKE_SOURCE_DIR}/data")
target_link_libraries(korvalen_e2e PRIVATE korvalen_test_support GTest::gtest GTest::gtest_main)
add_dependencies(korvalen_e2e korvalen)
gtest_discover_tests(korvalen_e2e
  PROPERTIES LABELS e2e PROCESSORS 4 TIMEOUT 120
  DISCOVERY_TIMEOUT 30)
