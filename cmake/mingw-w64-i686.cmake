# CMake toolchain for the 32-bit Windows build, the program users get: Direct3D 8
# is a 32-bit system component (SysWOW64\d3d8.dll on 64-bit Windows).
set(CMAKE_SYSTEM_PROCESSOR i686)
set(KORVALEN_MINGW_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
