# Tests of platform/files.h on POSIX: opening for reading, the existence probe,
# and the write beside a name then moved over it.
add_executable(platform_files_test unit/platform_files_test.cpp)
target_link_libraries(platform_files_test PRIVATE korvalen_platform_files korvalen_test_support GTest::gtest_main)
gtest_discover_tests(platform_files_test TEST_PREFIX platform.)
