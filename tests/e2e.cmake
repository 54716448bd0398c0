# End-to-end tests: the real korvalen binary on a private Xvfb display with
# openbox, driven with xdotool and checked from outside. Each test starts its
# own X server, so the cases may run side by side.
if(TARGET korvalen)
  file(GLOB e2e_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/e2e/*.cpp)
  add_executable(korvalen_e2e ${e2e_sources})
  target_compile_definitions(korvalen_e2e PRIVATE
    KORVALEN_BINARY="$<TARGET_FILE:korvalen>"
    KORVALEN_DATA_DIR="${CMAKE_SOURCE_DIR}/data")
  target_link_libraries(korvalen_e2e PRIVATE korvalen_test_support GTest::gtest GTest::gtest_main)
  add_dependencies(korvalen_e2e korvalen)
  gtest_discover_tests(korvalen_e2e
    PROPERTIES LABELS e2e PROCESSORS 4 TIMEOUT 120
    DISCOVERY_TIMEOUT 30)
endif()
