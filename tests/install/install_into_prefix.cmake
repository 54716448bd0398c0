# Installs the build into a fresh prefix and fails unless exactly the expected
# files land there: cmake -DBUILD_DIR=... -DPREFIX=... -P install_into_prefix.cmake
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()
set(expected
  bin/korvalen
  share/applications/korvalen.desktop
  share/doc/korvalen/changelog.gz
  share/doc/korvalen/copyright
  share/icons/hicolor/16x16/apps/korvalen.png
  share/icons/hicolor/256x256/apps/korvalen.png
  share/icons/hicolor/32x32/apps/korvalen.png
  share/icons/hicolor/48x48/apps/korvalen.png
  share/korvalen/data/FONT-LICENSE
  share/korvalen/data/font.bmp
  share/korvalen/data/textura.JPG
  share/man/man6/korvalen.6.gz
  share/metainfo/korvalen.metainfo.xml)
file(GLOB_RECURSE installed RELATIVE ${PREFIX} ${PREFIX}/*)
list(SORT installed)
if(NOT installed STREQUAL expected)
  message(FATAL_ERROR "installed files:\n  ${installed}\nexpected:\n  ${expected}")
endif()
foreach(file data/textura.JPG data/font.bmp data/FONT-LICENSE)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${SOURCE_DIR}/${file} ${PREFIX}/share/korvalen/${file}
    RESULT_VARIABLE differ)
  if(NOT differ EQUAL 0)
    message(FATAL_ERROR "${PREFIX}/share/korvalen/${file} differs from ${SOURCE_DIR}/${file}")
  endif()
endforeach()
