# CMake toolchain for the 64-bit Windows build (korvalen64.exe), for systems
# that have a 64-bit d3d8.dll.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(KORVALEN_MINGW_TRIPLE x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
