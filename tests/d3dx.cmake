# Tests of the D3DX helpers: decoding, filtering and matrices as pure functions
# (unit), and the texture from a file through the recording device (contract).
add_executable(d3dx_unit_test
  unit/d3dx_decode_test.cpp unit/d3dx_filter_test.cpp unit/d3dx_matrix_test.cpp unit/d3dx_scan_bounds_test.cpp)
target_link_libraries(d3dx_unit_test PRIVATE korvalen_d3dx korvalen_test_support GTest::gtest_main)
gtest_discover_tests(d3dx_unit_test TEST_PREFIX "d3dx.")

add_executable(d3dx_contract_test contract/d3dx_texture_test.cpp)
target_link_libraries(d3dx_contract_test PRIVATE
  korvalen_d3dx korvalen_test_support korvalen_recording_device GTest::gtest_main)
gtest_discover_tests(d3dx_contract_test TEST_PREFIX "d3dx.")
