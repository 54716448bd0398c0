# The Linux side of the Windows tests (KORVALEN_WINE_TESTS, set by
# scripts/test-windows.sh): the golden level sums and the decoder seeds the
# Windows test programs read, those programs run under Wine, the e2e tests
# rebuilt to drive korvalen.exe under Wine, and the frame comparison of both builds.
set(KORVALEN_WINDOWS_BUILD "" CACHE PATH "build directory of the Windows build (scripts/build-windows.sh)")
set(KORVALEN_EXTRA_CORPUS "" CACHE STRING "more decoder corpus directories for the Windows decoder, ';'-separated")
set(KORVALEN_WINE_FUZZ_SECONDS 20 CACHE STRING "seconds of corpus mutations through the Windows decoder")
if(NOT KORVALEN_WINDOWS_BUILD)
  message(FATAL_ERROR "KORVALEN_WINE_TESTS needs KORVALEN_WINDOWS_BUILD")
endif()
set(win ${KORVALEN_WINDOWS_BUILD})
set(work ${CMAKE_BINARY_DIR}/wine-work)
file(MAKE_DIRECTORY ${work})
file(COPY ${CMAKE_SOURCE_DIR}/data DESTINATION ${work})

add_executable(korvalen_level_sums ${CMAKE_SOURCE_DIR}/tests/windows/level_sums_main.cpp)
target_link_libraries(korvalen_level_sums PRIVATE korvalen_d3dx)
add_test(NAME wine.golden_level_sums
  COMMAND korvalen_level_sums golden.txt data/textura.JPG data/font.bmp WORKING_DIRECTORY ${work})
set_tests_properties(wine.golden_level_sums PROPERTIES FIXTURES_SETUP wine_golden LABELS wine)

add_executable(korvalen_wine_seeds ${CMAKE_SOURCE_DIR}/tests/fuzz/seed_image.cpp)
target_link_libraries(korvalen_wine_seeds PRIVATE korvalen_test_support)
file(MAKE_DIRECTORY ${work}/seeds)
add_test(NAME wine.decoder_seeds COMMAND korvalen_wine_seeds ${work}/seeds)
set_tests_properties(wine.decoder_seeds PROPERTIES FIXTURES_SETUP wine_seeds LABELS wine)

# The cross-built test programs, run by Wine in the working directory with data/.
set(corpus ${work}/seeds)
if(KORVALEN_EXTRA_CORPUS)
  string(APPEND corpus ";${KORVALEN_EXTRA_CORPUS}")
endif()
string(REPLACE ";" "\\;" corpus "${corpus}")
foreach(program unit d3dx device)
  add_test(NAME wine.${program} COMMAND wine ${win}/korvalen_windows_${program}_test.exe WORKING_DIRECTORY ${work})
  set_tests_properties(wine.${program} PROPERTIES LABELS wine RUN_SERIAL ON TIMEOUT 300
    FIXTURES_REQUIRED "wine_golden;wine_seeds"
    ENVIRONMENT "KORVALEN_GOLDEN=golden.txt;KORVALEN_CORPUS=${corpus};KORVALEN_FUZZ_SECONDS=${KORVALEN_WINE_FUZZ_SECONDS}")
endforeach()

# korvalen.exe driven as the Linux program is, by the same e2e tests; F12's
# file logic stays with the Linux build (Wine's GetFrontBuffer reads black).
# Xvfb has one display mode, its own size, so the tests that take 800 x 600 to
# full screen (a desktop-sized window with SDL) end in message 5 under Wine:
# wine_display_test.cpp switches with the desktop's size instead.
set(e2e ${CMAKE_SOURCE_DIR}/tests/e2e)
add_library(korvalen_x_grab STATIC ${CMAKE_SOURCE_DIR}/tests/windows/x_grab.cpp ${e2e}/bmp_image.cpp
  ${e2e}/process.cpp ${e2e}/x_server.cpp)
target_link_libraries(korvalen_x_grab PUBLIC korvalen_test_support X11::X11 GTest::gtest)
# Beside them the Windows program as users get it (wine_program_test.cpp) and
# its installer (wine_install_test.cpp).
set(windows ${CMAKE_SOURCE_DIR}/tests/windows)
add_executable(korvalen_wine_e2e ${e2e}/korvalen_fixture.cpp ${e2e}/startup_test.cpp ${e2e}/lifecycle_test.cpp
  ${e2e}/controls_test.cpp ${e2e}/camera_test.cpp ${windows}/wine_e2e.cpp ${windows}/wine_display_test.cpp
  ${windows}/wine_prefix.cpp ${windows}/shell_link.cpp ${windows}/wine_program_test.cpp
  ${windows}/wine_install_test.cpp)
target_compile_definitions(korvalen_wine_e2e PRIVATE KORVALEN_WINE=1
  KORVALEN_BINARY="${win}/korvalen.exe" KORVALEN_DATA_DIR="${CMAKE_SOURCE_DIR}/data"
  KORVALEN_BINARY64="${win}/korvalen64.exe" KORVALEN_STAND_INS="${win}/stand-in-d3d8"
  KORVALEN_INSTALLER="${win}/korvalen-${PROJECT_VERSION}-setup.exe"
  KORVALEN_OLDER_INSTALLER="${win}/test-installers/korvalen-0.9.0-setup.exe" KORVALEN_VERSION="${PROJECT_VERSION}")
target_link_libraries(korvalen_wine_e2e PRIVATE korvalen_x_grab GTest::gtest_main)
gtest_discover_tests(korvalen_wine_e2e TEST_PREFIX wine.
  TEST_FILTER "-StartupTest.WithoutSettingsYesGivesFullScreen:StartupTest.SettingsWithoutAFullscreenLineStartFullScreenWithoutAsking:StartupTest.AskFlagStaysSetAndYesWins:LifecycleTest.F4SwitchesToFullScreenAndBack:LifecycleTest.TwentySwitchesInARow:LifecycleTest.RebuildKeepsFogAndLanguageAndResetsTheCamera"
  PROPERTIES LABELS wine RUN_SERIAL ON TIMEOUT 180 DISCOVERY_TIMEOUT 30)

add_executable(korvalen_frame_compare ${CMAKE_SOURCE_DIR}/tests/windows/frame_compare_test.cpp)
target_compile_definitions(korvalen_frame_compare PRIVATE KORVALEN_DATA_DIR="${CMAKE_SOURCE_DIR}/data"
  KORVALEN_LINUX_PROBE="$<TARGET_FILE:korvalen_linux_frame_probe>"
  KORVALEN_WINDOWS_PROBE="${win}/korvalen_frame_probe.exe")
target_link_libraries(korvalen_frame_compare PRIVATE korvalen_x_grab GTest::gtest_main)
add_executable(korvalen_linux_frame_probe ${CMAKE_SOURCE_DIR}/tests/windows/frame_probe.cpp)
target_link_libraries(korvalen_linux_frame_probe PRIVATE
  korvalen_app korvalen_scene korvalen_overlay korvalen_screenshot korvalen_globals
  korvalen_d3dx korvalen_platform_d3d8 korvalen_platform_sdl)
add_dependencies(korvalen_frame_compare korvalen_linux_frame_probe)
gtest_discover_tests(korvalen_frame_compare TEST_PREFIX wine.
  PROPERTIES LABELS wine RUN_SERIAL ON TIMEOUT 180 DISCOVERY_TIMEOUT 30)

# The manifest and the version resource as Windows reads them, with Debian's
# python3 and its python3-pefile (another python3 on PATH may lack it).
find_program(KORVALEN_DEBIAN_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
add_test(NAME wine.resources COMMAND ${KORVALEN_DEBIAN_PYTHON} ${windows}/resources_test.py ${PROJECT_VERSION}
  ${win}/korvalen.exe i386 ${win}/korvalen64.exe amd64 --installer ${win}/korvalen-${PROJECT_VERSION}-setup.exe)
set_tests_properties(wine.resources PROPERTIES LABELS wine)
