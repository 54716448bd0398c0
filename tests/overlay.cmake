# Tests of the overlay: texture holder, bitmap font and overlay texts, and the
# recording device they (and the other areas' contract tests) run against.
add_executable(overlay_recording_device_test contract/overlay_recording_device_test.cpp)
target_link_libraries(overlay_recording_device_test PRIVATE korvalen_recording_device GTest::gtest_main)
gtest_discover_tests(overlay_recording_device_test)
