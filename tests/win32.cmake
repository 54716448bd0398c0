# The Win32 core on the tests' null driver (tests/window/null_driver.cpp): the
# window layer's rules, which the SDL and browser drivers both inherit.
add_executable(win32_core_test ${CMAKE_CURRENT_SOURCE_DIR}/window/win32_core_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/window/null_driver.cpp ${CMAKE_CURRENT_SOURCE_DIR}/window/message_log.cpp)
target_link_libraries(win32_core_test PRIVATE korvalen_platform_win32 korvalen_platform_trace GTest::gtest_main)
gtest_discover_tests(win32_core_test TEST_PREFIX win32.)
