# Tests of installing: cmake --install into a prefix in the build tree with
# exactly the expected files, the desktop entry, AppStream metadata and manual
# page validated, the icon PNGs regenerated, the installed program run from an
# empty directory on its own Xvfb; and the Debian package built, installed, run and removed.
set(install_test_dir ${CMAKE_BINARY_DIR}/install-test)
set(install_prefix ${install_test_dir}/prefix)

add_test(NAME install.into_prefix COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR}
  -DPREFIX=${install_prefix} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -P ${CMAKE_CURRENT_SOURCE_DIR}/install/install_into_prefix.cmake)
set_tests_properties(install.into_prefix PROPERTIES FIXTURES_SETUP installed_prefix LABELS install)

# Each validator prints nothing on a clean file.
add_test(NAME install.desktop_entry_validates
  COMMAND desktop-file-validate ${install_prefix}/share/applications/korvalen.desktop)
add_test(NAME install.metainfo_validates
  COMMAND appstreamcli validate --no-net ${install_prefix}/share/metainfo/korvalen.metainfo.xml)
# As lintian checks a manual page: groff's warnings on the formatted page.
add_test(NAME install.manual_page_formats_without_warnings
  COMMAND sh -c "LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z \"$1\" 2>&1 >/dev/null"
    sh ${install_prefix}/share/man/man6/korvalen.6.gz)
set_tests_properties(install.desktop_entry_validates install.manual_page_formats_without_warnings PROPERTIES
  FAIL_REGULAR_EXPRESSION "." FIXTURES_REQUIRED installed_prefix LABELS install)
set_tests_properties(install.metainfo_validates PROPERTIES
  FAIL_REGULAR_EXPRESSION "^[EW]:" FIXTURES_REQUIRED installed_prefix LABELS install)

# The installed icons regenerate to the committed PNGs.
foreach(size 16 32 48 256)
  add_test(NAME install.icon_${size}_regenerates_committed_bytes
    COMMAND sh -c "\"$1\" \"$2\" $3 && cmp \"$2\" \"$4\"" sh
      $<TARGET_FILE:sdl_icon_generator> ${CMAKE_CURRENT_BINARY_DIR}/korvalen-${size}.png ${size}
      ${CMAKE_SOURCE_DIR}/packaging/icons/korvalen-${size}.png)
  set_tests_properties(install.icon_${size}_regenerates_committed_bytes PROPERTIES LABELS install)
endforeach()

add_executable(korvalen_installed_test ${CMAKE_CURRENT_SOURCE_DIR}/install/installed_program_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/e2e/bmp_image.cpp ${CMAKE_CURRENT_SOURCE_DIR}/e2e/process.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/e2e/x_server.cpp)
target_compile_definitions(korvalen_installed_test PRIVATE KORVALEN_INSTALLED_PROGRAM="${install_prefix}/bin/korvalen")
target_link_libraries(korvalen_installed_test PRIVATE korvalen_test_support GTest::gtest GTest::gtest_main)
gtest_discover_tests(korvalen_installed_test TEST_PREFIX install.
  PROPERTIES FIXTURES_REQUIRED installed_prefix LABELS "install;e2e" PROCESSORS 4 TIMEOUT 120
  DISCOVERY_TIMEOUT 30)

# The package of a sanitizer build would be no package to ship.
if(NOT KORVALEN_SANITIZE)
  add_test(NAME install.debian_package COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/install/debian_package_test.sh
    ${CMAKE_BINARY_DIR} ${install_test_dir}/deb ${PROJECT_VERSION} $<TARGET_FILE:korvalen_installed_test>)
  set_tests_properties(install.debian_package PROPERTIES
    LABELS install SKIP_RETURN_CODE 77 TIMEOUT 600 RESOURCE_LOCK debian_package)
endif()
