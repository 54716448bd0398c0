# Install rules for Linux (cmake --install build --prefix P) and the Debian
# package CPack makes from them (cpack -G DEB in the build directory). The
# layout matches the lookup in platform/files/posix.cpp: P/bin/korvalen reads P/share/korvalen/data.
include_guard(GLOBAL)

# The release date of PROJECT_VERSION, for the manual page, AppStream and the Debian changelog.
set(KORVALEN_RELEASE_DATE 2026-12-24)
set(KORVALEN_RELEASE_DATE_RFC2822 "Thu, 24 Dec 2026 12:00:00 +0000")
set(KORVALEN_MAINTAINER "Korvalen developers <dev@korvalen.example>")

set(packaging ${CMAKE_SOURCE_DIR}/packaging)
set(generated ${CMAKE_BINARY_DIR}/packaging)

configure_file(${packaging}/korvalen.metainfo.xml.in ${generated}/korvalen.metainfo.xml @ONLY)
configure_file(${packaging}/korvalen.6.in ${generated}/korvalen.6 @ONLY)
configure_file(${packaging}/changelog.in ${generated}/changelog @ONLY)
configure_file(${packaging}/copyright.in ${generated}/copyright.head @ONLY)
file(READ ${CMAKE_SOURCE_DIR}/data/FONT-LICENSE font_licence)
file(READ ${generated}/copyright.head copyright_head)
file(WRITE ${generated}/copyright "${copyright_head}${font_licence}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/FONT-LICENSE)
# Debian wants the manual page and the changelog compressed, with no name or time in the header.
find_program(GZIP_PROGRAM gzip REQUIRED)
foreach(file korvalen.6 changelog)
  execute_process(COMMAND ${GZIP_PROGRAM} -9nc ${generated}/${file} OUTPUT_FILE ${generated}/${file}.gz
    RESULT_VARIABLE gzip_result)
  if(NOT gzip_result EQUAL 0)
    message(FATAL_ERROR "gzip ${generated}/${file}: ${gzip_result}")
  endif()
endforeach()

install(TARGETS korvalen RUNTIME DESTINATION bin)
install(FILES ${CMAKE_SOURCE_DIR}/data/textura.JPG ${CMAKE_SOURCE_DIR}/data/font.bmp
  ${CMAKE_SOURCE_DIR}/data/FONT-LICENSE DESTINATION share/korvalen/data)
install(FILES ${packaging}/korvalen.desktop DESTINATION share/applications)
foreach(size 16 32 48 256)
  install(FILES ${packaging}/icons/korvalen-${size}.png DESTINATION share/icons/hicolor/${size}x${size}/apps
    RENAME korvalen.png)
endforeach()
install(FILES ${generated}/korvalen.metainfo.xml DESTINATION share/metainfo)
install(FILES ${generated}/korvalen.6.gz DESTINATION share/man/man6)
install(FILES ${generated}/copyright ${generated}/changelog.gz DESTINATION share/doc/korvalen)

# The Debian package: korvalen_<version>_amd64.deb, everything under /usr, the
# program in /usr/games (moved there by debian_games.cmake, as Debian keeps games).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME korvalen)
set(CPACK_PACKAGE_VENDOR "Korvalen developers")
set(CPACK_PACKAGE_CONTACT "${KORVALEN_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "textured cubes spinning in grey fog, seen through a free-flying camera")
set(CPACK_PACKAGE_DESCRIPTION "A small real-time 3D demonstration: a block of 64 textured cubes spinning in
grey distance fog. Fly around it with the keyboard or the mouse, switch the
fog equation, texturing, lighting and wireframe, and hold H for a help screen
in English or Slovak.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${KORVALEN_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PRE_BUILD_SCRIPTS ${packaging}/debian_games.cmake)  # CMake 3.19 and later run it
if(CMAKE_VERSION VERSION_LESS 3.19)
  message(WARNING "CMake ${CMAKE_VERSION} runs no CPACK_PRE_BUILD_SCRIPTS: the package would keep korvalen in /usr/bin")
endif()
include(CPack)
