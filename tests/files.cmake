# Tests of platform/files.h on POSIX: opening for reading, the existence probe,
# and the write beside a name then moved over it.
add_executable(platform_files_test unit/platform_files_test.cpp)
target_link_libraries(platform_files_test PRIVATE korvalen_platform_files korvalen_test_support GTest::gtest_main)
# Its lookup tests put files in the one installed data directory beside the
# executable (share/korvalen/data) and remove what they made: one at a time.
gtest_discover_tests(platform_files_test TEST_PREFIX platform. PROPERTIES RESOURCE_LOCK installed_data)
