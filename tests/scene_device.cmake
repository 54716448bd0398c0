# The program's own display and frame path with the real backends: whole
# frames on SDL's offscreen driver (device), and the F4 rebuild cycle on a
# private Xvfb with openbox (x11). Each test makes its own temporary working
# directory with a copy of data/.
set(scene_device_libraries
  korvalen_app korvalen_scene korvalen_overlay korvalen_screenshot korvalen_globals
  korvalen_d3dx korvalen_platform_d3d8 korvalen_platform_sdl)

add_executable(scene_frame_test ${CMAKE_CURRENT_LIST_DIR}/device/scene_frame_test.cpp)
target_compile_definitions(scene_frame_test PRIVATE KORVALEN_DATA_DIR="${CMAKE_SOURCE_DIR}/data")
target_link_libraries(scene_frame_test PRIVATE
  ${scene_device_libraries} korvalen_test_support PkgConfig::SDL2 GTest::gtest_main)
gtest_discover_tests(scene_frame_test TEST_PREFIX scene.device.
  PROPERTIES TIMEOUT 120 ENVIRONMENT "SDL_VIDEODRIVER=offscreen")

# The test command gives the test its own X server: Xvfb on a free display
# (screen KORVALEN_SCREEN, 1280x1024x24 unless given), openbox on it, DISPLAY
# exported, both stopped afterwards.
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/app_display_cycle_x11.sh [=[
work=$(mktemp -d) || exit 1
wm=
Xvfb -displayfd 3 -screen 0 "${KORVALEN_SCREEN:-1280x1024x24}" -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
trap 'if [ -n "$wm" ]; then kill "$wm" 2>/dev/null; fi; kill "$xvfb" 2>/dev/null; wait; rm -rf "$work"' EXIT
tries=0
until [ -s "$work/display" ]; do
  tries=$((tries + 1)); [ $tries -le 100 ] || { echo "Xvfb did not start" >&2; exit 1; }; sleep 0.1
done
DISPLAY=:$(cat "$work/display"); export DISPLAY
openbox --sm-disable >/dev/null 2>&1 &
wm=$!
tries=0
until wmctrl -m >/dev/null 2>&1; do
  tries=$((tries + 1)); [ $tries -le 100 ] || { echo "openbox did not start on $DISPLAY" >&2; exit 1; }; sleep 0.1
done
"$@"
status=$?
exit $status
]=])

add_executable(app_display_cycle_test ${CMAKE_CURRENT_LIST_DIR}/x11/app_display_cycle_test.cpp)
target_compile_definitions(app_display_cycle_test PRIVATE KORVALEN_DATA_DIR="${CMAKE_SOURCE_DIR}/data")
target_link_libraries(app_display_cycle_test PRIVATE
  ${scene_device_libraries} korvalen_test_support PkgConfig::SDL2 GTest::gtest_main)
add_test(NAME app.x11.AppDisplayCycle.FiftyRebuildsInARowBetweenWindowAndFullScreen
  COMMAND sh ${CMAKE_CURRENT_BINARY_DIR}/app_display_cycle_x11.sh $<TARGET_FILE:app_display_cycle_test>)
# SDL on X11 keeps a D-Bus connection LeakSanitizer reports (tests/lsan.supp).
set_tests_properties(app.x11.AppDisplayCycle.FiftyRebuildsInARowBetweenWindowAndFullScreen PROPERTIES
  LABELS x11 TIMEOUT 120
  ENVIRONMENT "SDL_VIDEODRIVER=x11;LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp")
# The same rebuilds on a screen of the full-screen size: full screen in an
# exact mode, its shown window re-created on the exact visual at each switch.
add_test(NAME app.x11.AppDisplayCycle.FiftyRebuildsWithFullScreenInAnExactMode
  COMMAND sh ${CMAKE_CURRENT_BINARY_DIR}/app_display_cycle_x11.sh $<TARGET_FILE:app_display_cycle_test>)
set_tests_properties(app.x11.AppDisplayCycle.FiftyRebuildsWithFullScreenInAnExactMode PROPERTIES
  LABELS x11 TIMEOUT 120
  ENVIRONMENT "SDL_VIDEODRIVER=x11;KORVALEN_SCREEN=800x600x24;LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp")
# The same rebuilds on the offscreen driver: the flip path.
add_test(NAME app.AppDisplayCycle.FiftyRebuildsOnTheOffscreenDriver COMMAND app_display_cycle_test)
set_tests_properties(app.AppDisplayCycle.FiftyRebuildsOnTheOffscreenDriver PROPERTIES
  TIMEOUT 120 ENVIRONMENT "SDL_VIDEODRIVER=offscreen;DISPLAY=")
