# Tests of the Win32 core's SDL driver: icon 101's pictures without video
# (unit), SDL events to messages and SDL windows on SDL's offscreen driver with
# pushed events (window), and boxes, cursor and placement on a real X display (x11).

# Icon 101 regenerates to the committed include.
add_executable(sdl_icon_generator ${CMAKE_SOURCE_DIR}/tools/make_icon.cpp)
find_package(ZLIB REQUIRED)  # the generator also writes the PNGs of the installed icon
target_link_libraries(sdl_icon_generator PRIVATE ZLIB::ZLIB)
add_test(NAME sdl.icon_regenerates_committed_bytes
  COMMAND sh -c "\"$1\" \"$2\" && cmp \"$2\" \"$3\"" sh
    $<TARGET_FILE:sdl_icon_generator> ${CMAKE_CURRENT_BINARY_DIR}/icon101.inc
    ${CMAKE_SOURCE_DIR}/platform/win32/sdl/icon101.inc)

add_executable(sdl_unit_test ${CMAKE_CURRENT_SOURCE_DIR}/unit/sdl_resources_test.cpp)
target_link_libraries(sdl_unit_test PRIVATE korvalen_platform_sdl GTest::gtest_main)
gtest_discover_tests(sdl_unit_test TEST_PREFIX sdl.)

# SDL's D-Bus connection is reported by LeakSanitizer (tests/lsan.supp). One
# variable only: gtest_discover_tests passes a list's first element alone, so
# the tests choose their video driver themselves.
set(sdl_lsan "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp")

# No X server for these: offscreen video, and no display for message boxes.
add_executable(sdl_window_test ${CMAKE_CURRENT_SOURCE_DIR}/window/sdl_messages_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/window/message_log.cpp)
target_link_libraries(sdl_window_test PRIVATE korvalen_platform_sdl GTest::gtest_main)
gtest_discover_tests(sdl_window_test TEST_PREFIX sdl.
  PROPERTIES ENVIRONMENT "${sdl_lsan}")

# On the X display the test command provides (DISPLAY); they fail without one.
# The pointer and the focus are the display's, so the cases take turns.
add_executable(sdl_x11_test ${CMAKE_CURRENT_SOURCE_DIR}/x11/sdl_x11_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/window/message_log.cpp)
target_link_libraries(sdl_x11_test PRIVATE korvalen_platform_sdl GTest::gtest_main)
gtest_discover_tests(sdl_x11_test TEST_PREFIX sdl.x11.
  PROPERTIES LABELS x11 ENVIRONMENT "${sdl_lsan}" RESOURCE_LOCK x11_pointer_and_focus TIMEOUT 30)
