# Tests of the data generators (built with KORVALEN_TOOLS) and of the data files they
# made: regeneration gives the committed bytes, and the committed files load and keep
# the layout the program relies on.
foreach(pair "make_font;font.bmp" "make_texture;textura.JPG")
  list(GET pair 0 generator)
  list(GET pair 1 file)
  add_test(NAME tools.${generator}.regenerates_committed_bytes
    COMMAND ${CMAKE_COMMAND}
      -DGENERATOR=$<TARGET_FILE:${generator}>
      -DOUTPUT=${CMAKE_BINARY_DIR}/tests/tools/${file}
      -DCOMMITTED=${CMAKE_SOURCE_DIR}/data/${file}
      -P ${CMAKE_SOURCE_DIR}/tests/tools/regenerate_check.cmake)
endforeach()

add_executable(tools_data_test ${CMAKE_SOURCE_DIR}/tests/tools/data_files_test.cpp)
target_compile_definitions(tools_data_test PRIVATE KORVALEN_DATA_DIR="${CMAKE_SOURCE_DIR}/data")
target_link_libraries(tools_data_test PRIVATE korvalen_test_support GTest::gtest_main)
gtest_discover_tests(tools_data_test TEST_PREFIX tools.)
